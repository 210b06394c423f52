// The platform layer's controls and dialogs, driven as the editor drives them.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "commondialog.h"
#include "dialogs.h"
#include "modal_driver.h"
#include "richtextbox.h"
#include "scripted_dialogs.h"

using platform::Answer;
using platform::Buttons;
using platform::FileRequest;
using platform::Icon;
using platform::RichTextBox;

using Edit = std::function<void(RichTextBox &)>;
// Lets a table row carry a piece of code, so that each row can change the box in its own way.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(platform::Answer)
Q_DECLARE_METATYPE(platform::Buttons)
Q_DECLARE_METATYPE(platform::Icon)
Q_DECLARE_METATYPE(platform::FileRequest::Mode)

namespace {

// The text with each "|" as a NUL character.
QString withNuls(const char *text) {
    QString result = QString::fromLatin1(text);
    result.replace(QLatin1Char('|'), QChar(u'\0'));
    return result;
}

// Gives an empty string when the fixture cannot be read; the size check where it is used catches
// that.
QString readFixtureUtf8(const QString &name) {
    QFile file(QStringLiteral(SEALIX_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The character format of each character of the selection, and what is typed next.
QList<QTextCharFormat> selectionFormats(const RichTextBox &box) {
    QList<QTextCharFormat> formats;
    const QTextCursor selection = box.textCursor();
    QTextCursor probe(box.document());
    // A cursor's charFormat describes the character before it, so the positions start one after
    // the selection's start. For a selection from 1 to 4 the probe stops at 2, 3 and 4 and reads
    // the characters at 1, 2 and 3; with the typing format that makes four entries.
    for (int p = selection.selectionStart() + 1; p <= selection.selectionEnd(); ++p) {
        probe.setPosition(p);
        formats << probe.charFormat();
    }
    formats << box.currentCharFormat();
    return formats;
}

void select(RichTextBox &box, int from, int to) {
    QTextCursor cursor = box.textCursor();
    // The first setPosition moves both ends and the second leaves the anchor behind. All this
    // happens on a copy of the cursor, so nothing is selected until setTextCursor hands it back.
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
}

}  // namespace

class PlatformTest : public QObject {
    Q_OBJECT

private slots:
    // Each data row gets a fresh box and a fresh driver.
    void init();
    void cleanup();

    void textPutsCrLfBetweenLines_data();
    void textPutsCrLfBetweenLines();
    void setTextTakesEveryLineBreak_data();
    void setTextTakesEveryLineBreak();
    void setTextStopsAtFirstNul_data();
    void setTextStopsAtFirstNul();
    void codePageCharactersSurviveTheControl_data();
    void codePageCharactersSurviveTheControl();

    void selTextGivesSelectionWithCrLf();
    void setSelTextReplacesSelection_data();
    void setSelTextReplacesSelection();
    void selectionFormattingRefusesBadValues_data();
    void selectionFormattingRefusesBadValues();

    void sizeInTwipsFollowsScreenResolution_data();
    void sizeInTwipsFollowsScreenResolution();

    void filterBecomesQtFilter_data();
    void filterBecomesQtFilter();
    void fileDialogSetsFileNameOnlyWhenConfirmed_data();
    void fileDialogSetsFileNameOnlyWhenConfirmed();

    void realMessageBoxAnswersWithButtonPressed_data();
    void realMessageBoxAnswersWithButtonPressed();
    void realFileDialogReturnsAbsolutePathOrNothing_data();
    void realFileDialogReturnsAbsolutePathOrNothing();

private:
    std::unique_ptr<QWidget> host_;  // a parent, so that the box is sized as a child
    // Owned by host_ through Qt's parent and child rule, so it must not be deleted on its own.
    RichTextBox *box_ = nullptr;
    // Acts on modal windows while the call that opened them is still waiting.
    std::unique_ptr<ModalDriver> driver_;
};

void PlatformTest::init() {
    host_ = std::make_unique<QWidget>();
    host_->resize(800, 600);
    box_ = new RichTextBox(host_.get());
    driver_ = std::make_unique<ModalDriver>();
}

void PlatformTest::cleanup() {
    // Read before the driver is destroyed but checked at the very end, because a failing QVERIFY2
    // returns and would leave the driver and the widgets in place.
    const QString trouble = driver_->trouble();
    driver_.reset();  // cancels its polling, so that it cannot reach the next test
    host_.reset();
    // The box was deleted together with its parent.
    box_ = nullptr;
    QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
}

void PlatformTest::textPutsCrLfBetweenLines_data() {
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("expected");

    QTest::newRow("typed Return") << Edit([](RichTextBox &box) {
        QTest::keyClicks(&box, QStringLiteral("ab"));
        QTest::keyClick(&box, Qt::Key_Return);
        QTest::keyClicks(&box, QStringLiteral("cd"));
    }) << QStringLiteral("ab\r\ncd");
    // Shift+Return makes a line break inside the paragraph (U+2028), which a
    // document file must hold as a line break all the same.
    QTest::newRow("typed Shift+Return") << Edit([](RichTextBox &box) {
        QTest::keyClicks(&box, QStringLiteral("ab"));
        QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(&box, QStringLiteral("cd"));
    }) << QStringLiteral("ab\r\ncd");
    // Three breaks make four paragraphs: "a", an empty one, "b" and another empty one. The last
    // shows only as the break at the end of the text.
    QTest::newRow("inserted paragraphs, empty last line") << Edit([](RichTextBox &box) {
        QTextCursor cursor(box.document());
        cursor.insertText(QStringLiteral("a"));
        cursor.insertBlock();
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("b"));
        cursor.insertBlock();
    }) << QStringLiteral("a\r\n\r\nb\r\n");
}

void PlatformTest::textPutsCrLfBetweenLines() {
    QFETCH(Edit, edit);
    QFETCH(QString, expected);
    edit(*box_);
    QCOMPARE(box_->Text(), expected);
}

void PlatformTest::setTextTakesEveryLineBreak_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Number of paragraphs, one more than the breaks in the text.
    QTest::addColumn<int>("lines");

    QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QStringLiteral("a\r\nb") << 2;
    QTest::newRow("CR") << QStringLiteral("a\rb") << QStringLiteral("a\r\nb") << 2;
    QTest::newRow("LF") << QStringLiteral("a\nb") << QStringLiteral("a\r\nb") << 2;
    QTest::newRow("mixed") << QStringLiteral("a\r\nb\rc\nd") << QStringLiteral("a\r\nb\r\nc\r\nd")
                           << 4;
    // Only CR directly followed by LF is a single break. In the other order each counts, so an
    // empty line appears between a and b.
    QTest::newRow("LF then CR is two breaks")
        << QStringLiteral("a\n\rb") << QStringLiteral("a\r\n\r\nb") << 3;
    QTest::newRow("break at the end") << QStringLiteral("a\r\n") << QStringLiteral("a\r\n") << 2;
    // A text document keeps at least one paragraph, even with no text.
    QTest::newRow("empty") << QString() << QString() << 1;
}

void PlatformTest::setTextTakesEveryLineBreak() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(int, lines);
    // Two lines are put in first, so that text left behind, or added to instead of replaced, would
    // show in both the text and the count.
    box_->SetText(QStringLiteral("old text\r\nto be replaced"));
    box_->SetText(text);
    QCOMPARE(box_->Text(), expected);
    // Text() gives CR LF for a line break inside a paragraph as well, so only this count shows
    // that each break really starts a new paragraph.
    QCOMPARE(box_->document()->blockCount(), lines);
}

void PlatformTest::setTextStopsAtFirstNul_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The first NUL decides: "cd" is dropped although another NUL follows it.
    QTest::newRow("in the middle") << withNuls("ab|cd|ef") << QStringLiteral("ab");
    QTest::newRow("first") << withNuls("|ab") << QString();
    // A break before the NUL belongs to the text and stays.
    QTest::newRow("after a line break") << withNuls("a\r\n|b") << QStringLiteral("a\r\n");
}

void PlatformTest::setTextStopsAtFirstNul() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    box_->SetText(text);
    QCOMPARE(box_->Text(), expected);
}

void PlatformTest::codePageCharactersSurviveTheControl_data() {
    QTest::addColumn<QString>("text");

    // Qt's toPlainText turns U+00A0 into an ordinary space, so a text read that way would fail
    // here, both between letters and at the end.
    QTest::newRow("no-break space") << QStringLiteral("a\u00A0b\u00A0");
    const QString all = readFixtureUtf8(QStringLiteral("cp1252-all.txt"));
    // 256 codes less the three named make 253. The check also stops a missing or damaged fixture
    // from passing as a shorter test.
    QCOMPARE(all.size(), 253);  // Windows-1252 without NUL, CR and LF
    QTest::newRow("every Windows-1252 character") << all;
}

void PlatformTest::codePageCharactersSurviveTheControl() {
    QFETCH(QString, text);
    box_->SetText(text);
    QCOMPARE(box_->Text(), text);
    // The selection is read by a method of its own, so the same characters are checked a second
    // time through it.
    box_->selectAll();
    QCOMPARE(box_->SelText(), text);
}

void PlatformTest::selTextGivesSelectionWithCrLf() {
    box_->SetText(QStringLiteral("one\r\ntwo"));
    // Setting the text leaves nothing selected.
    QCOMPARE(box_->SelText(), QString());
    // A paragraph break takes one position in the document though Text() shows two characters.
    // With "one" at 0 to 2, the break at 3 and "two" at 4 to 6, the range from 1 to 6 holds "ne",
    // the break and "tw".
    select(*box_, 1, 6);
    QCOMPARE(box_->SelText(), QStringLiteral("ne\r\ntw"));
}

void PlatformTest::setSelTextReplacesSelection_data() {
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");

    // The selection runs from 1 to 6, so the first and the last "o" remain around whatever is put
    // in.
    QTest::newRow("a word") << QStringLiteral("X") << QStringLiteral("oXo");
    QTest::newRow("nothing removes the selection") << QString() << QStringLiteral("oo");
    QTest::newRow("CR LF") << QStringLiteral("X\r\nY") << QStringLiteral("oX\r\nYo");
    QTest::newRow("CR") << QStringLiteral("X\rY") << QStringLiteral("oX\r\nYo");
    // The NUL rule of SetText holds here too: "Y" is dropped, while the text after the selection
    // stays.
    QTest::newRow("up to a NUL") << withNuls("X|Y") << QStringLiteral("oXo");
}

void PlatformTest::setSelTextReplacesSelection() {
    QFETCH(QString, replacement);
    QFETCH(QString, expected);
    box_->SetText(QStringLiteral("one\r\ntwo"));
    select(*box_, 1, 6);
    box_->SetSelText(replacement);
    QCOMPARE(box_->Text(), expected);
    // The inserted text must not be left selected, or the next insertion would overwrite it.
    QCOMPARE(box_->SelText(), QString());
}

void PlatformTest::selectionFormattingRefusesBadValues_data() {
    // A null string and an empty one differ here: QString() sends the row to the size method,
    // while QStringLiteral("") is a name to be refused.
    QTest::addColumn<QString>("fontName");  // null: leave the name alone
    QTest::addColumn<double>("fontSize");   // 0 with a name: leave the size alone
    QTest::addColumn<bool>("accepted");

    QTest::newRow("empty name") << QStringLiteral("") << 0.0 << false;
    QTest::newRow("blank name") << QStringLiteral("  ") << 0.0 << false;
    QTest::newRow("size 0") << QString() << 0.0 << false;
    QTest::newRow("negative size") << QString() << -12.0 << false;
    // NaN compares false with everything, so a plain test for size <= 0 would let it through.
    QTest::newRow("size NaN") << QString() << std::numeric_limits<double>::quiet_NaN() << false;
    QTest::newRow("infinite size") << QString() << std::numeric_limits<double>::infinity() << false;
    // The same check must see a change where there is one.
    QTest::newRow("a name") << QStringLiteral("Courier") << 0.0 << true;
    // 31 is exact in float as well as in double, so the cast in the test loses nothing.
    QTest::newRow("a size") << QString() << 31.0 << true;
}

void PlatformTest::selectionFormattingRefusesBadValues() {
    QFETCH(QString, fontName);
    QFETCH(double, fontSize);
    QFETCH(bool, accepted);
    box_->SetText(QStringLiteral("abcdef"));
    select(*box_, 1, 4);
    // Covers the three selected characters and the format for what is typed next.
    const QList<QTextCharFormat> before = selectionFormats(*box_);

    const bool result = fontName.isNull() ? box_->SetSelFontSize(static_cast<float>(fontSize))
                                          : box_->SetSelFontName(fontName);
    QCOMPARE(result, accepted);
    const QList<QTextCharFormat> after = selectionFormats(*box_);
    // A refused value must change none of the formats, not even the one for typing.
    if (!accepted) {
        QCOMPARE(after, before);
        return;
    }
    // An accepted value must reach each selected character and the typing format alike.
    for (const QTextCharFormat &format : after) {
        if (fontName.isNull()) {
            QCOMPARE(format.fontPointSize(), fontSize);
        } else {
            // Qt returns the families as a QVariant that holds a list, so the one name is compared
            // as a list of one.
            QCOMPARE(format.fontFamilies().toStringList(), QStringList{fontName});
        }
    }
    QCOMPARE(box_->Text(), QStringLiteral("abcdef"));
}

void PlatformTest::sizeInTwipsFollowsScreenResolution_data() {
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("pixelsAt96Dpi");

    // A twip is 1/1440 inch, so at 96 dots per inch a pixel is 15 twips: 1500 / 15 = 100 and,
    // below, 720 / 15 = 48.
    QTest::newRow("width") << true << 1500 << 100;
    QTest::newRow("height") << false << 720 << 48;
    // A negative size becomes 0 and is not an error.
    QTest::newRow("negative width") << true << -300 << 0;
    QTest::newRow("negative height") << false << -1 << 0;
}

void PlatformTest::sizeInTwipsFollowsScreenResolution() {
    QFETCH(bool, horizontal);
    QFETCH(int, twips);
    QFETCH(int, pixelsAt96Dpi);
    // A known starting size, so that the side not being set can be checked as unchanged.
    box_->resize(321, 123);
    const int dpi = horizontal ? box_->logicalDpiX() : box_->logicalDpiY();
    // Scales the table's value to the screen the test runs on: at 120 dots per inch, 100 pixels
    // become 125.
    const int expected = static_cast<int>(std::lround(pixelsAt96Dpi * dpi / 96.0));

    if (horizontal) {
        box_->SetWidth(twips);
        QCOMPARE(box_->width(), expected);
        QCOMPARE(box_->height(), 123);
    } else {
        box_->SetHeight(twips);
        QCOMPARE(box_->height(), expected);
        QCOMPARE(box_->width(), 321);
    }
}

void PlatformTest::filterBecomesQtFilter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");

    QTest::newRow("description already shows its pattern")
        << QStringLiteral("Sealix Files (*.sx1)|*.sx1") << QStringLiteral("Sealix Files (*.sx1)");
    // The source string alternates description and patterns, all split by "|". Qt wants the
    // patterns in brackets after the description, spaces in place of semicolons, and ";;" between
    // entries.
    QTest::newRow("several entries and patterns")
        << QStringLiteral("Text|*.txt;*.log|All|*.*")
        << QStringLiteral("Text (*.txt *.log);;All (*.*)");
    // Decided entry by entry: the first already shows its pattern and is left alone, the second
    // gets its own added.
    QTest::newRow("some descriptions show their pattern")
        << QStringLiteral("Text (*.txt)|*.txt|All|*.*")
        << QStringLiteral("Text (*.txt);;All (*.*)");
    QTest::newRow("none") << QString() << QString();
}

void PlatformTest::filterBecomesQtFilter() {
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QCOMPARE(platform::CommonDialog::QtFilter(filter), expected);
}

void PlatformTest::fileDialogSetsFileNameOnlyWhenConfirmed_data() {
    QTest::addColumn<FileRequest::Mode>("mode");
    QTest::addColumn<bool>("confirmed");

    QTest::newRow("Open confirmed") << FileRequest::Mode::Open << true;
    QTest::newRow("Open cancelled") << FileRequest::Mode::Open << false;
    QTest::newRow("Save confirmed") << FileRequest::Mode::Save << true;
    QTest::newRow("Save cancelled") << FileRequest::Mode::Save << false;
}

void PlatformTest::fileDialogSetsFileNameOnlyWhenConfirmed() {
    QFETCH(FileRequest::Mode, mode);
    QFETCH(bool, confirmed);
    ScriptedDialogs dialogs;
    platform::CommonDialog common(dialogs);
    common.FileName = QStringLiteral("/old/letter.sx1");
    common.Filter = QStringLiteral("Sealix Files (*.sx1)|*.sx1");
    const QString chosen = QStringLiteral("/new/reply.sx1");
    // The script holds optional paths, and an empty one stands for a cancelled dialog. Both
    // branches are spelled out because the conditional operator needs a common type.
    dialogs.paths.push_back(confirmed ? std::optional<QString>(chosen) : std::nullopt);

    const bool result = mode == FileRequest::Mode::Open ? common.ShowOpen() : common.ShowSave();

    QCOMPARE(result, confirmed);
    // After a cancel the old name must survive, since the caller goes on using it.
    QCOMPARE(common.FileName, confirmed ? chosen : QStringLiteral("/old/letter.sx1"));
    QCOMPARE(dialogs.files.size(), std::size_t{1});
    QCOMPARE(dialogs.files[0].mode, mode);
    // The request carries the filter already in Qt's form, not as it was assigned.
    QCOMPARE(dialogs.files[0].filter, QStringLiteral("Sealix Files (*.sx1)"));
    // The name the dialog was offered is the old one, recorded before the choice replaced it.
    QCOMPARE(dialogs.files[0].fileName, QStringLiteral("/old/letter.sx1"));
    QVERIFY(dialogs.messages.empty());
    // Checked here because this script is local, and cleanup looks only at the modal driver.
    QVERIFY2(dialogs.offScript().isEmpty(), qPrintable(dialogs.offScript()));
}

void PlatformTest::realMessageBoxAnswersWithButtonPressed_data() {
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<Answer>("defaultButton");
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<int>("press");  // a QMessageBox::StandardButton, or 0 for Escape
    QTest::addColumn<Answer>("expected");

    QTest::newRow("Yes pressed") << Buttons::YesNo << Answer::Yes << Icon::Question
                                 << int(QMessageBox::Yes) << Answer::Yes;
    QTest::newRow("No pressed, No the default")
        << Buttons::YesNo << Answer::No << Icon::Warning << int(QMessageBox::No) << Answer::No;
    // Escape must not fall back to the default button, which is Yes in this row.
    QTest::newRow("Escape counts as No")
        << Buttons::YesNo << Answer::Yes << Icon::None << 0 << Answer::No;
    QTest::newRow("OK box") << Buttons::Ok << Answer::Ok << Icon::Error << int(QMessageBox::Ok)
                            << Answer::Ok;
}

void PlatformTest::realMessageBoxAnswersWithButtonPressed() {
    QFETCH(Buttons, buttons);
    QFETCH(Answer, defaultButton);
    QFETCH(Icon, icon);
    QFETCH(int, press);
    QFETCH(Answer, expected);

    // What the box showed, copied while it is open, because the checks run after message() has
    // returned and cannot count on the box still being there.
    struct Seen {
        QString text, title;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool wasMessageBox = false;
    } seen;
    // Registered before message() is called: that call waits in the box until a button is pressed,
    // so the pressing has to come from this callback.
    driver_->expect([&seen, press](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // Some other modal window is closed so that the waiting call can end. wasMessageBox then
        // stays false and the test fails instead of hanging.
        if (!box) {
            modal->close();
            return;
        }
        seen.wasMessageBox = true;
        seen.text = box->text();
        seen.title = box->windowTitle();
        seen.buttons = box->standardButtons();
        // A box may have no default button; NoButton is then kept.
        if (box->defaultButton()) seen.defaultButton = box->standardButton(box->defaultButton());
        seen.icon = box->icon();
        if (press == 0) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            box->button(QMessageBox::StandardButton(press))->click();
        }
    });

    platform::MessageRequest request;
    request.text = QStringLiteral("Save Changes ?");
    request.title = QStringLiteral("Sealix");
    request.buttons = buttons;
    request.icon = icon;
    request.defaultButton = defaultButton;
    platform::QtDialogs dialogs;
    const Answer answer = dialogs.message(request);

    // Checked first, since without a message box the other values are only their initial ones.
    QVERIFY(seen.wasMessageBox);
    QCOMPARE(answer, expected);
    QCOMPARE(seen.text, request.text);
    QCOMPARE(seen.title, request.title);
    // Indexed by the number of platform::Icon, in the order None, Error, Question, Warning. A
    // change to that order has to be made here too.
    const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Critical,
                                       QMessageBox::Question, QMessageBox::Warning};
    QCOMPARE(seen.icon, icons[int(icon)]);
    // With a single button the default is not compared.
    if (buttons == Buttons::Ok) {
        QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    } else {
        QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(seen.defaultButton,
                 defaultButton == Answer::Yes ? QMessageBox::Yes : QMessageBox::No);
    }
}

void PlatformTest::realFileDialogReturnsAbsolutePathOrNothing_data() {
    QTest::addColumn<FileRequest::Mode>("mode");
    QTest::addColumn<bool>("existing");  // whether the typed name is an existing file
    QTest::addColumn<bool>("accept");

    QTest::newRow("Open an existing file") << FileRequest::Mode::Open << true << true;
    QTest::newRow("Open cancelled") << FileRequest::Mode::Open << true << false;
    QTest::newRow("Save as a new file") << FileRequest::Mode::Save << false << true;
    // The document commands replace the file; a second question would be one too many.
    QTest::newRow("Save over a file, not asked") << FileRequest::Mode::Save << true << true;
    QTest::newRow("Save cancelled") << FileRequest::Mode::Save << false << false;
}

void PlatformTest::realFileDialogReturnsAbsolutePathOrNothing() {
    QFETCH(FileRequest::Mode, mode);
    QFETCH(bool, existing);
    QFETCH(bool, accept);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString typed = QStringLiteral("typed.sx1");
    // The file is made only for the rows that need one; its content plays no part.
    if (existing) {
        QFile file(dir.filePath(typed));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\r\n");
    }

    struct Seen {
        bool wasFileDialog = false;
        QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
        QStringList filters;
        QString directory;
    } seen;
    // The callback works while file() waits in the dialog, as with the message box. It notes the
    // dialog's settings first, then types the name and ends the dialog.
    driver_->expect([&seen, &typed, accept](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        auto *name =
            dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        // The line edit with this name belongs to the dialog that Qt draws itself. Without it, or
        // with another kind of window, closing lets the waiting call return and wasFileDialog
        // reports the failure.
        if (!name) {
            modal->close();
            return;
        }
        seen.wasFileDialog = true;
        seen.acceptMode = dialog->acceptMode();
        seen.filters = dialog->nameFilters();
        seen.directory = dialog->directory().absolutePath();
        // A bare name, without a folder, so the absolute path expected below has to be built from
        // the dialog's folder.
        name->setText(typed);
        if (accept) {
            // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the
            // call through the base class still runs the file dialog's own version.
            static_cast<QDialog *>(dialog)->accept();  // QFileDialog hides it
        } else {
            dialog->reject();
        }
    });

    FileRequest request;
    request.mode = mode;
    request.filter = QStringLiteral("Sealix Files (*.sx1)");
    // No such file exists; the name serves to tell the dialog which folder to start in.
    request.fileName = dir.filePath(QStringLiteral("start.sx1"));
    platform::QtDialogs dialogs;
    const std::optional<QString> chosen = dialogs.file(request);

    QVERIFY(seen.wasFileDialog);
    QCOMPARE(seen.acceptMode,
             mode == FileRequest::Mode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    QCOMPARE(seen.filters, QStringList{request.filter});
    // Both sides are made canonical because the temporary folder may be reached through a link,
    // which gives one place two spellings.
    QCOMPARE(QFileInfo(seen.directory).canonicalFilePath(),
             QFileInfo(dir.path()).canonicalFilePath());
    // A cancelled dialog gives no path even though a name had been typed.
    if (!accept) {
        QVERIFY(!chosen.has_value());
        return;
    }
    // Must come before the lines that dereference the result.
    QVERIFY(chosen.has_value());
    QVERIFY2(QFileInfo(*chosen).isAbsolute(), qPrintable(*chosen));
    QCOMPARE(QFileInfo(*chosen).fileName(), typed);
    QCOMPARE(QFileInfo(QFileInfo(*chosen).absolutePath()).canonicalFilePath(),
             QFileInfo(dir.path()).canonicalFilePath());
}

// The controls and dialogs are widgets, so a full QApplication is needed.
QTEST_MAIN(PlatformTest)
#include "platform_test.moc"
