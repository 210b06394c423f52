// Printing to PDF files read back with pdftotext, and the real font and print
// dialogs, driven as a user would drive them.

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

#include "dialogs.h"
#include "fontdialog.h"
#include "modal_driver.h"
#include "printer.h"

using platform::FontChoice;
using platform::FontRequest;

// Checks text output by printing into a temporary folder and comparing the extracted page text
// with what was sent, and checks the dialogs by comparing what they return with what was set in
// their widgets. The slots ending in _data supply rows, and the slot of the same name without the
// suffix fetches one row at a time. init() gives each row a fresh folder, printer and modal
// driver, and cleanup() tears them down and fails the row if the driver noted trouble. Tests that
// open a modal dialog must hand the driver a handler first, because the call that opens it returns
// only once the handler has closed it. Declaring FontChoice as a metatype lets it serve as a data
// column.
Q_DECLARE_METATYPE(platform::FontChoice)

// Inside a test function, since QSKIP leaves only the function it stands in.
#define SKIP_WITHOUT_PDFTOTEXT()                                               \
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) \
    QSKIP("pdftotext is missing (Debian's poppler-utils; .ci/install-deps installs it)")
#define SKIP_WITHOUT_ITALIC_FACES()                            \
    if (!QFontDatabase::styles(QStringLiteral("DejaVu Serif")) \
             .contains(QStringLiteral("Bold Italic")))         \
    QSKIP("DejaVu Serif Bold Italic is missing (fonts-dejavu-extra; .ci/install-deps)")

namespace {

// The text of each page of a PDF as pdftotext lays it out, each line trimmed (the
// indentation is pdftotext's estimate) and without the empty lines at a page's
// end. Nothing when the file cannot be read.
QStringList pdfPages(const QString &path) {
    QProcess process;
    // The final "-" sends the text to standard output, so no second file has to be read or
    // removed.
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                   QStringLiteral("-")});
    // waitForFinished is also false when the program could not be started. The empty list differs
    // even from a blank document, which gives one empty page, so a failed read cannot pass for
    // empty output.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    // A form feed ends each page, so "A\fB\f" splits into "A", "B" and an empty piece that must
    // go. split() returns at least one piece even for empty output, so removing the last is valid
    // there too.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    pages.removeLast();  // what follows the last page's form feed
    for (QString &page : pages) {
        QStringList lines = page.split(QLatin1Char('\n'));
        for (QString &line : lines) line = line.trimmed();
        while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        // A blank page stays in the list as an empty string, which keeps the number of pages
        // comparable.
        page = lines.join(QLatin1Char('\n'));
    }
    return pages;
}

// Flattens the pages into one list, so text that runs over a page break can be compared as a
// whole. A blank page adds one empty line, because splitting an empty string gives one empty
// piece.
QStringList linesOf(const QStringList &pages) {
    QStringList lines;
    for (const QString &page : pages) lines += page.split(QLatin1Char('\n'));
    return lines;
}

// One line that a failed comparison shows in full.
QString describe(const FontChoice &choice) {
    // An effect that is off adds nothing, and the colour is padded to six hex digits. DejaVu Serif
    // at 14 with bold, italic and underline in 0x0000FF reads: "DejaVu Serif" 14 pt bold italic
    // underline, colour 0000ff.
    return QStringLiteral("\"%1\" %2 pt%3%4%5%6, colour %7")
        .arg(choice.name)
        .arg(double(choice.size))
        .arg(QLatin1String(choice.bold ? " bold" : ""),
             QLatin1String(choice.italic ? " italic" : ""),
             QLatin1String(choice.underline ? " underline" : ""),
             QLatin1String(choice.strikethru ? " strikeout" : ""))
        .arg(choice.color, 6, 16, QLatin1Char('0'));
}

// Lets a cancelled dialog and a chosen font go through the same comparison. "nothing" cannot be
// mistaken for a font, whose description starts with a quotation mark.
QString describe(const std::optional<FontChoice> &choice) {
    return choice ? describe(*choice) : QStringLiteral("nothing");
}

// Finds the chooser by type and object name. The name ties the tests to the dialog: if it changes
// there, this returns null and the tests that rely on it break.
QFontDialog *chooserOf(QWidget *dialog) {
    return dialog->findChild<QFontDialog *>(QStringLiteral("fontChooser"));
}

// What a user would pick in the chooser, as a font; the colour goes to the combo.
void pick(QWidget *dialog, const FontChoice &choice, const QString &colorName) {
    QFont font(choice.name);
    // The size must be above zero; Qt ignores any other value and keeps the font's default size.
    font.setPointSizeF(choice.size);
    font.setBold(choice.bold);
    font.setItalic(choice.italic);
    font.setUnderline(choice.underline);
    font.setStrikeOut(choice.strikethru);
    chooserOf(dialog)->setCurrentFont(font);
    auto *color = dialog->findChild<QComboBox *>(QStringLiteral("color"));
    // choice.color is not used here, so a caller that compares the result must pass a colorName
    // that stands for the same colour. The name has to match an entry exactly, including case:
    // findText gives -1 otherwise, which clears the combo's selection.
    color->setCurrentIndex(color->findText(colorName));
}

// Null when the dialog has no button box or the box lacks that standard button.
QAbstractButton *button(QWidget *dialog, QDialogButtonBox::StandardButton which) {
    auto *box = dialog->findChild<QDialogButtonBox *>();
    return box ? box->button(which) : nullptr;
}

}  // namespace

// Qt Test runs the private slots as tests, except for init, cleanup and the _data slots, which it
// calls around them. A helper must therefore stay outside the slots section, or it would be taken
// for a test.
class PrintingTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void printedTextComesOutOnPaper_data();
    void printedTextComesOutOnPaper();
    void longLineWrapsAtPageWidth_data();
    void longLineWrapsAtPageWidth();
    void longTextFillsEachPageBeforeTheNext();
    void eachEndDocIsAJobOfItsOwn();
    void endDocFailsWhenOutputCannotBeWritten_data();
    void endDocFailsWhenOutputCannotBeWritten();

    void fontDialogOpensWithInitialValues_data();
    void fontDialogOpensWithInitialValues();
    void fontDialogOffersEffectsOnlyWhenAsked_data();
    void fontDialogOffersEffectsOnlyWhenAsked();
    void realFontDialogAnswersAsItIsClosed_data();
    void realFontDialogAnswersAsItIsClosed();

    void realPrintDialogGivesCopiesAndPrintsToChosenFile_data();
    void realPrintDialogGivesCopiesAndPrintsToChosenFile();

private:
    // Makes sure a dialog that a handler meant to close is closed, so that a
    // test fails instead of hanging on it.
    void closeIfStillOpen(QWidget *modal, const char *what);

    // Deletes the folder and the files in it when destroyed, so output of one row cannot be read
    // by the next.
    std::unique_ptr<QTemporaryDir> dir_;
    QString pdf_;  // where the printer writes
    std::unique_ptr<platform::QtPrinter> printer_;
    std::unique_ptr<ModalDriver> driver_;
};

// Runs before each data row, not just once per test function, so a row may change the printer's
// output file without putting it back.
void PrintingTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    pdf_ = dir_->filePath(QStringLiteral("out.pdf"));
    printer_ = std::make_unique<platform::QtPrinter>();
    // Writing PDF needs no installed printer, and the result is a file whose text can be
    // extracted.
    printer_->device()->setOutputFormat(QPrinter::PdfFormat);
    printer_->device()->setOutputFileName(pdf_);
    driver_ = std::make_unique<ModalDriver>();
}

void PrintingTest::cleanup() {
    // Read before the driver is destroyed, but checked at the very end: a failing QVERIFY2 returns
    // at once and would skip the teardown below it.
    const QString trouble = driver_->trouble();
    driver_.reset();  // cancels its polling, so that it cannot reach the next test
    // The printer goes before the folder it writes into is deleted.
    printer_.reset();
    dir_.reset();
    QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
}

// Does nothing when the dialog has already closed. Otherwise it notes the problem on the driver
// and rejects the dialog, which ends the modal loop so that the waiting call can return.
void PrintingTest::closeIfStillOpen(QWidget *modal, const char *what) {
    if (!modal->isVisible()) return;
    driver_->problems << QStringLiteral("%1 left the dialog open").arg(QLatin1String(what));
    if (auto *dialog = qobject_cast<QDialog *>(modal)) dialog->reject();
}

void PrintingTest::printedTextComesOutOnPaper_data() {
    QTest::addColumn<QStringList>("printed");  // one Print call each
    QTest::addColumn<QStringList>("pages");

    QTest::newRow("one line") << QStringList{QStringLiteral("Dear Sir,")}
                              << QStringList{QStringLiteral("Dear Sir,")};
    // A CR left in the text would print as a glyph or as a line of its own.
    QTest::newRow("CR LF, CR and LF each break the line")
        << QStringList{QStringLiteral("one\r\ntwo\rthree\nfour")}
        << QStringList{QStringLiteral("one\ntwo\nthree\nfour")};
    // Three Print calls, the middle one with an empty string, must give three lines: each call
    // ends its own line even when it has no text.
    QTest::newRow("empty lines stay")
        << QStringList{QStringLiteral("above"), QString(), QStringLiteral("below")}
        << QStringList{QStringLiteral("above\n\nbelow")};
    QTest::newRow("Windows-1252 letters and signs")
        << QStringList{QStringLiteral("Caf\u00e9 \u00e0 5 \u20ac \u2013 \u00fcber")}
        << QStringList{QStringLiteral("Caf\u00e9 \u00e0 5 \u20ac \u2013 \u00fcber")};
    // Print is not called at all here, yet EndDoc must succeed and leave one page. That page comes
    // back as a single empty string, not as an empty list.
    QTest::newRow("empty document is one blank page") << QStringList{} << QStringList{QString()};
}

void PrintingTest::printedTextComesOutOnPaper() {
    SKIP_WITHOUT_PDFTOTEXT();
    QFETCH(QStringList, printed);
    QFETCH(QStringList, pages);
    for (const QString &text : printed) printer_->Print(text);
    QVERIFY(printer_->EndDoc());
    // Comparing whole lists checks the number of pages as well as their text.
    QCOMPARE(pdfPages(pdf_), pages);
}

void PrintingTest::longLineWrapsAtPageWidth_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("joiner");  // what the breaks took out of the line

    QStringList words;
    // Numbered words make a lost, doubled or swapped word visible. They come to 471 characters, or
    // 550 with the 79 spaces between them.
    for (int i = 1; i <= 80; ++i) words << QStringLiteral("word%1").arg(i);
    QTest::newRow("at spaces") << words.join(QLatin1Char(' ')) << QStringLiteral(" ");
    // 400 digits without a space force breaks inside the text. Such a break removes no character,
    // so the pieces are joined with nothing between them.
    QTest::newRow("anywhere, when it has no space")
        << QStringLiteral("0123456789").repeated(40) << QString();
}

void PrintingTest::longLineWrapsAtPageWidth() {
    SKIP_WITHOUT_PDFTOTEXT();
    QFETCH(QString, line);
    QFETCH(QString, joiner);
    // The short lines before and after show that the wrapped line neither runs into its neighbours
    // nor swallows them.
    printer_->Print(QStringLiteral("before"));
    printer_->Print(line);
    printer_->Print(QStringLiteral("after"));
    QVERIFY(printer_->EndDoc());

    const QStringList pages = pdfPages(pdf_);
    QCOMPARE(pages.size(), 1);
    QStringList lines = linesOf(pages);
    // Three lines would mean the long one was not wrapped; a fourth proves at least one break.
    QVERIFY2(lines.size() > 3, qPrintable(pages.first()));
    QCOMPARE(lines.takeFirst(), QStringLiteral("before"));
    QCOMPARE(lines.takeLast(), QStringLiteral("after"));
    QCOMPARE(lines.join(joiner), line);  // nothing cut off at the edge
}

void PrintingTest::longTextFillsEachPageBeforeTheNext() {
    SKIP_WITHOUT_PDFTOTEXT();
    QStringList printed;
    // Short lines are not expected to wrap, and their numbers make each one unique, so printed
    // lines and lines on paper can be matched one to one.
    for (int i = 1; i <= 200; ++i) printed << QStringLiteral("line %1").arg(i);
    for (const QString &text : printed) printer_->Print(text);
    QVERIFY(printer_->EndDoc());

    const QStringList pages = pdfPages(pdf_);
    // With a single page there would be no page break to test.
    QVERIFY2(pages.size() > 1, "200 lines on one page");
    // Every line exactly once, in order: none lost or doubled at a page break.
    QCOMPARE(linesOf(pages), printed);
    // Newlines separate the lines and none follows the last, hence the one added. The first page
    // sets the measure, so the test does not depend on paper size or font.
    const qsizetype full = pages.first().count(QLatin1Char('\n')) + 1;
    // Pages between the first and the last must be exactly full; only the last may be shorter. If
    // a page held 60 lines, the 200 would have to fall as 60, 60, 60 and 20.
    for (qsizetype i = 1; i < pages.size(); ++i) {
        const qsizetype lines = pages[i].count(QLatin1Char('\n')) + 1;
        if (i + 1 < pages.size()) {
            QCOMPARE(lines, full);
        } else {
            QVERIFY(lines <= full);
        }
    }

    // The line end after the last line must not start a line of its own, which
    // would put a blank page after a document that fills its page exactly.
    for (qsizetype i = 0; i < full; ++i) printer_->Print(printed[i]);
    QVERIFY(printer_->EndDoc());
    // The second job replaced the file, so this reads new output and compares it with the first
    // page kept from the earlier reading.
    QCOMPARE(pdfPages(pdf_), QStringList{pages.first()});
}

void PrintingTest::eachEndDocIsAJobOfItsOwn() {
    SKIP_WITHOUT_PDFTOTEXT();
    printer_->Print(QStringLiteral("first job"));
    QVERIFY(printer_->EndDoc());
    QCOMPARE(pdfPages(pdf_), QStringList{QStringLiteral("first job")});

    const QString second = dir_->filePath(QStringLiteral("second.pdf"));
    // The same printer object is used again with another file, so text left over from the first
    // job would show up in the second.
    printer_->device()->setOutputFileName(second);
    printer_->Print(QStringLiteral("second job"));
    QVERIFY(printer_->EndDoc());
    QCOMPARE(pdfPages(second), QStringList{QStringLiteral("second job")});
}

void PrintingTest::endDocFailsWhenOutputCannotBeWritten_data() {
    QTest::addColumn<QString>("output");  // below the test's folder

    // Not by permissions: CI runs as root, who may write anywhere.
    QTest::newRow("folder that does not exist") << QStringLiteral("missing/out.pdf");
    // The test creates this folder itself before printing, while "missing" is never created.
    QTest::newRow("a folder in the file's place") << QStringLiteral("folder");
}

void PrintingTest::endDocFailsWhenOutputCannotBeWritten() {
    SKIP_WITHOUT_PDFTOTEXT();
    QFETCH(QString, output);
    // Made for both rows, though only one points at it. mkdir would return false for a folder that
    // exists, but each row starts with a new temporary folder.
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("folder")));
    printer_->device()->setOutputFileName(dir_->filePath(output));
    printer_->Print(QStringLiteral("never printed"));
    // The failure has to show in the return value of EndDoc; Print is not asked for a result.
    QVERIFY(!printer_->EndDoc());

    // The failed job's text is gone; the next job holds only its own.
    printer_->device()->setOutputFileName(pdf_);
    printer_->Print(QStringLiteral("next job"));
    QVERIFY(printer_->EndDoc());
    QCOMPARE(pdfPages(pdf_), QStringList{QStringLiteral("next job")});
}

void PrintingTest::fontDialogOpensWithInitialValues_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<FontChoice>("initial");
    QTest::addColumn<QString>("expectedTitle");
    QTest::addColumn<QString>("colorShown");

    QTest::newRow("bold italic underlined in red, own title")
        << QStringLiteral("Pick a font")
        << FontChoice{QStringLiteral("DejaVu Serif"), 14, true, true, true, false, 0x0000FF}
        << QStringLiteral("Pick a font") << QStringLiteral("Red");
    // Blue is the highest byte: 0x800000 is blue 0x80 with no green or red, which is navy. An
    // empty title must give the window the ordinary one, "Font".
    QTest::newRow("struck out in navy, ordinary title")
        << QString()
        << FontChoice{QStringLiteral("DejaVu Sans Mono"), 9, false, false, false, true, 0x800000}
        << QStringLiteral("Font") << QStringLiteral("Navy");
    // The red byte is the lowest: 0x00FFFF is yellow, not aqua.
    QTest::newRow("yellow")
        << QString()
        << FontChoice{QStringLiteral("DejaVu Sans"), 12, false, true, false, false, 0x00FFFF}
        << QStringLiteral("Font") << QStringLiteral("Yellow");
    // Only the label is general. The dialog must still return 0x123456 unchanged, since the
    // description compared later ends in 123456.
    QTest::newRow("a colour the list does not name is offered as Custom")
        << QString()
        << FontChoice{QStringLiteral("DejaVu Sans"), 12, true, false, false, false, 0x123456}
        << QStringLiteral("Font") << QStringLiteral("Custom");
    // Left alone, Qt's chooser would open on the first family it lists.
    QTest::newRow("no name and no size: the application's font")
        << QString() << FontChoice{QString(), 0, false, false, false, false, 0}
        << QStringLiteral("Font") << QStringLiteral("Black");
}

void PrintingTest::fontDialogOpensWithInitialValues() {
    SKIP_WITHOUT_ITALIC_FACES();
    QFETCH(QString, title);
    QFETCH(FontChoice, initial);
    QFETCH(QString, expectedTitle);
    QFETCH(QString, colorShown);

    // The dialog is built but not shown, so no modal loop starts and no driver handler is needed.
    platform::FontDialog dialog(FontRequest{FontRequest::Effects, title, initial});
    QCOMPARE(dialog.windowTitle(), expectedTitle);
    QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("color"))->currentText(), colorShown);
    FontChoice expected = initial;
    // QFontInfo gives the font really in use, which can differ from the one QFont asks for. Name
    // and size are filled in separately, each only when the row leaves it out.
    if (expected.name.isEmpty()) expected.name = QFontInfo(QFont()).family();
    if (expected.size == 0) expected.size = static_cast<float>(QFontInfo(QFont()).pointSizeF());
    QCOMPARE(describe(dialog.choice()), describe(expected));
}

void PrintingTest::fontDialogOffersEffectsOnlyWhenAsked_data() {
    QTest::addColumn<int>("flags");

    QTest::newRow("with Effects") << int(FontRequest::Effects);
    QTest::newRow("without Effects") << int(FontRequest::ScreenFonts);
}

void PrintingTest::fontDialogOffersEffectsOnlyWhenAsked() {
    SKIP_WITHOUT_ITALIC_FACES();
    QFETCH(int, flags);
    const bool effects = flags & FontRequest::Effects;
    // Underline, strikeout and a colour other than black are set from the start, so an effect that
    // gets lost is noticed.
    const FontChoice initial{
        QStringLiteral("DejaVu Serif"), 12, false, false, true, true, 0x0000FF};
    platform::FontDialog dialog(FontRequest{flags, QString(), initial});

    // isVisible() would be false for each widget, because the dialog itself is never shown.
    // isVisibleTo() tells whether the row would appear once the dialog did.
    QCOMPARE(dialog.findChild<QWidget *>(QStringLiteral("colorRow"))->isVisibleTo(&dialog),
             effects);
    const QList<QCheckBox *> boxes = chooserOf(&dialog)->findChildren<QCheckBox *>();
    QCOMPARE(boxes.size(), 2);  // strikeout and underline
    for (const QCheckBox *box : boxes) QCOMPARE(box->isVisibleTo(&dialog), effects);

    // A name and size without their initial values; that part is always taken.
    pick(&dialog, {QStringLiteral("DejaVu Sans"), 20, true, false, false, false, 0},
         QStringLiteral("Lime"));
    // With Effects the picked values count: no underline, no strikeout and Lime, 0x00FF00. Without
    // Effects the initial underline, strikeout and red must survive, even though pick() changed
    // the hidden controls as well.
    const FontChoice expected{QStringLiteral("DejaVu Sans"),
                              20,
                              true,
                              false,
                              effects ? false : initial.underline,
                              effects ? false : initial.strikethru,
                              effects ? 0x00FF00u : initial.color};
    QCOMPARE(describe(dialog.choice()), describe(expected));
}

void PrintingTest::realFontDialogAnswersAsItIsClosed_data() {
    QTest::addColumn<QString>("close");
    QTest::addColumn<bool>("confirmed");

    QTest::newRow("OK") << QStringLiteral("ok") << true;
    // Keys typed into Qt's chooser are this dialog's: they close all of it.
    QTest::newRow("Enter in the font name") << QStringLiteral("enter") << true;
    QTest::newRow("Cancel") << QStringLiteral("cancel") << false;
    QTest::newRow("Escape in the font name") << QStringLiteral("escape") << false;
    QTest::newRow("window closed") << QStringLiteral("close") << false;
}

void PrintingTest::realFontDialogAnswersAsItIsClosed() {
    SKIP_WITHOUT_ITALIC_FACES();
    QFETCH(QString, close);
    QFETCH(bool, confirmed);
    // The colour must agree with the "Teal" picked below: 0x808000 is blue 0x80, green 0x80 and no
    // red.
    const FontChoice picked{
        QStringLiteral("DejaVu Sans Mono"), 16, true, true, true, false, 0x808000};

    bool seen = false;
    // Registered before the dialog opens, because dialogs.font() does not return until it is
    // closed. A modal of another type is closed at once and leaves seen false, so the test fails
    // instead of waiting.
    driver_->expect([&](QWidget *modal) {
        if (!qobject_cast<platform::FontDialog *>(modal)) {
            modal->close();
            return;
        }
        seen = true;
        pick(modal, picked, QStringLiteral("Teal"));
        // The keys go to this field inside the embedded chooser and not to the outer dialog, since
        // the point is that they close the whole of it.
        QLineEdit *name = chooserOf(modal)->findChild<QLineEdit *>();
        if (close == QLatin1String("ok")) {
            button(modal, QDialogButtonBox::Ok)->click();
        } else if (close == QLatin1String("enter")) {
            QTest::keyClick(name, Qt::Key_Return);
        } else if (close == QLatin1String("cancel")) {
            button(modal, QDialogButtonBox::Cancel)->click();
        } else if (close == QLatin1String("escape")) {
            QTest::keyClick(name, Qt::Key_Escape);
        } else {
            modal->close();
        }
        closeIfStillOpen(modal, qPrintable(close));
    });

    FontRequest request;
    request.flags = FontRequest::Effects;
    // Differs from the picked font in each field, so handing back the initial values cannot pass
    // for the user's choice.
    request.initial = {QStringLiteral("DejaVu Serif"), 12, false, false, false, true, 0x0000FF};
    platform::QtDialogs dialogs;
    const std::optional<FontChoice> chosen = dialogs.font(request);

    QVERIFY(seen);
    // A dialog that is not confirmed must give no font at all, even though a different one was
    // picked in it before it closed.
    QCOMPARE(describe(chosen), confirmed ? describe(picked) : describe(std::nullopt));
}

void PrintingTest::realPrintDialogGivesCopiesAndPrintsToChosenFile_data() {
    QTest::addColumn<bool>("givenPrinter");  // false: the dialog uses one of its own
    QTest::addColumn<int>("copies");         // set in the dialog; 0 leaves it
    QTest::addColumn<bool>("confirmed");

    QTest::newRow("one copy") << true << 0 << true;
    QTest::newRow("three copies") << true << 3 << true;
    // Three copies and a new file name are entered before Cancel, so the row shows that both are
    // dropped.
    QTest::newRow("cancelled") << true << 3 << false;
    QTest::newRow("no printer given") << false << 2 << true;
}

void PrintingTest::realPrintDialogGivesCopiesAndPrintsToChosenFile() {
    SKIP_WITHOUT_PDFTOTEXT();
    QFETCH(bool, givenPrinter);
    QFETCH(int, copies);
    QFETCH(bool, confirmed);
    const QString chosen = dir_->filePath(QStringLiteral("chosen.pdf"));

    bool seen = false;
    driver_->expect([&](QWidget *modal) {
        auto *dialog = qobject_cast<QPrintDialog *>(modal);
        // These object names belong to Qt's own print dialog. Where the platform shows another
        // dialog, one of the lookups gives null, the modal is closed and seen stays false.
        auto *file = modal->findChild<QLineEdit *>(QStringLiteral("filename"));
        auto *copyBox = modal->findChild<QSpinBox *>(QStringLiteral("copies"));
        if (!dialog || !file || !copyBox) {
            modal->close();
            return;
        }
        seen = true;
        if (!file->isEnabled())
            driver_->problems << QStringLiteral("no printing to a file offered");
        file->setText(chosen);
        // With 0 the box keeps its initial value, which the test expects to be one copy.
        if (copies > 0) copyBox->setValue(copies);
        button(modal, confirmed ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        closeIfStillOpen(modal, confirmed ? "OK" : "Cancel");
    });

    QPrinter *device = printer_->device();
    platform::QtDialogs dialogs;
    const std::optional<int> result = dialogs.print({givenPrinter ? device : nullptr});

    // Unlike the font dialog, this one depends on the platform, so its absence skips the test
    // instead of failing it.
    if (!seen) QSKIP("the print dialog did not open as a QPrintDialog on this platform");
    // The rows must give 1, 3, 0 and 2 in turn; a result of none counts as 0, which no confirmed
    // row expects.
    QCOMPARE(result.value_or(0), confirmed ? std::max(copies, 1) : 0);  // 0: nothing
    // The caller sends a job per copy; each job must be a single copy.
    QCOMPARE(device->copyCount(), 1);
    // Without a given printer the dialog had no access to printer_, so there is no chosen file
    // name to look for on it.
    if (!givenPrinter) return;
    // Cancel must leave the printer's own output file as init() set it.
    QCOMPARE(device->outputFileName(), confirmed ? chosen : pdf_);
    if (!confirmed) return;
    // Prints through the same printer to show that the chosen file name takes effect on a real job
    // and is not merely stored.
    printer_->Print(QStringLiteral("through the dialog"));
    QVERIFY(printer_->EndDoc());
    QCOMPARE(pdfPages(chosen), QStringList{QStringLiteral("through the dialog")});
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(PrintingTest)
#include "printing_test.moc"
