#include "printer.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextOption>
#include <utility>

namespace platform {

QtPrinter::QtPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

QtPrinter::~QtPrinter() = default;

void QtPrinter::Print(const QString &text) {
    document_ += text;
    document_ += QStringLiteral("\r\n");
}

bool QtPrinter::EndDoc() {
    QString text = std::exchange(document_, QString());
    // The line end that Print puts after the last line ends that line; as a
    // paragraph break of its own it could push an empty line onto a new page.
    if (text.endsWith(QStringLiteral("\r\n"))) text.chop(2);
    // The layout breaks paragraphs at LF only; a CR left in would print as a glyph.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    printer_->setCopyCount(1);  // the caller sends one job per copy
    QPainter painter;
    if (!painter.begin(printer_.get())) return false;

    // Laid out in the printer's own units, so that points are points on paper, and
    // in pages the size of the area inside the printer's margins. The painter's
    // origin is already the top left corner of that area.
    QTextDocument layout;
    layout.documentLayout()->setPaintDevice(printer_.get());
    layout.setDocumentMargin(0);
    // A fixed pitch keeps the columns that plain text lines up with spaces; at
    // 10 points about 80 of them fit across an A4 or Letter page, as on a
    // typewriter, and the text is still easy to read.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    layout.setDefaultFont(font);
    QTextOption option = layout.defaultTextOption();
    // A line with no space in it (a long address, a row of dashes) still breaks at
    // the edge of the page instead of running off it.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setDefaultTextOption(option);
    layout.setPlainText(text);
    const QRectF page = printer_->pageRect(QPrinter::DevicePixel);
    layout.setPageSize(page.size());

    // Each page is the next slice of the laid out text; the layout moves a line
    // that would cross the bottom of a page to the top of the next one.
    const int pages = layout.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0) printer_->newPage();
        const QRectF slice(0, i * page.height(), page.width(), page.height());
        painter.save();
        painter.translate(0, -slice.top());
        layout.drawContents(&painter, slice);
        painter.restore();
    }
    return painter.end();
}

QPrinter *QtPrinter::device() {
    return printer_.get();
}

}  // namespace platform
