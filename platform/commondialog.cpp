/*
 * Turns the object's fields into requests for dialogs_ and copies the answers back into them. An
 * empty answer means nothing was chosen, and the fields then keep their old values. The file
 * dialog reports that by returning false; the font and printer dialogs throw if CancelError is set
 * and otherwise return quietly.
 */
#include "commondialog.h"

#include <QStringList>

namespace platform {

QString CommonDialog::QtFilter(const QString &filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts go in pairs, description then patterns, and a last part without a partner is dropped:
    // "Text|*.txt;*.csv" gives "Text (*.txt *.csv)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString patterns =
            parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(u' ');
        // Qt reads the patterns from the parentheses of the description; keep a
        // description that already shows them as it is.
        const QString shown = QLatin1Char('(') + patterns + QLatin1Char(')');
        entries << (description.endsWith(shown) ? description : description + u' ' + shown);
    }
    return entries.join(QStringLiteral(";;"));
}

bool CommonDialog::show(FileRequest::Mode mode) {
    FileRequest request;
    request.mode = mode;
    request.filter = QtFilter(Filter);
    request.fileName = FileName;
    const std::optional<QString> chosen = dialogs_.file(request);
    if (!chosen) return false;
    FileName = *chosen;
    return true;
}

void CommonDialog::ShowFont() {
    FontRequest request;
    request.flags = Flags;
    request.title = DialogTitle;
    request.initial = {FontName,      FontSize,       FontBold, FontItalic,
                       FontUnderline, FontStrikethru, Color};
    const std::optional<FontChoice> chosen = dialogs_.font(request);
    if (!chosen) {
        // Thrown before any field is assigned, so a caller that catches it still finds the
        // previous font.
        if (CancelError) throw CommonDialogError();
        return;
    }
    FontName = chosen->name;
    FontSize = chosen->size;
    FontBold = chosen->bold;
    FontItalic = chosen->italic;
    FontUnderline = chosen->underline;
    FontStrikethru = chosen->strikethru;
    Color = chosen->color;
}

void CommonDialog::ShowPrinter(QPrinter *printer) {
    const std::optional<int> copies = dialogs_.print(PrintRequest{printer});
    // Tests for a missing value, not for zero, so a count of 0 would still be stored.
    if (!copies) {
        if (CancelError) throw CommonDialogError();
        return;
    }
    Copies = *copies;
}

}  // namespace platform
