// The main window as a person meets it: the menu bar, the shortcuts, New and Exit,
// the resize rule, the edit, font and print commands, and the Key and About dialogs.
// Every platform dialog is answered from a script.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

#include "build_settings.h"
#include "fake_desktop.h"
#include "fake_files.h"
#include "frm1.h"
#include "frmabout.h"
#include "frmpass.h"
#include "modal_driver.h"
#include "placement.h"
#include "scripted_dialogs.h"

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

// Build settings are char8_t views holding UTF-8. The cast to char reads the same bytes, and the
// length is passed along because a string_view need not end in a null character.
QString fromSetting(std::u8string_view value) {
    return QString::fromUtf8(reinterpret_cast<const char *>(value.data()), qsizetype(value.size()));
}

// Reads the passphrase straight from the engine, so a test can tell what a dialog has stored there
// from what its entry merely shows. The UTF-16 units are copied by length into a QString of their
// own.
QString passphraseOf(sealix::rij &engine) {
    const std::u16string &text = engine.txtPassword.Text();
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// Closes a dialog that a test has looked at and has no button to press on.
void reject(QWidget *modal) {
    // Rejecting ends the dialog's own event loop and lets the command that opened it return. A
    // modal widget that is no QDialog is left as it is.
    if (auto *dialog = qobject_cast<QDialog *>(modal)) dialog->reject();
}

// One entry of the menu bar, separators included. The menu's own name and caption are repeated on
// each row, so that a row can be joined into one line of text and compared without reference to
// its neighbours. An empty shortcut means that the item has none.
struct MenuRow {
    const char *menu;
    const char *menuCaption;
    const char *item;
    const char *caption;  // null: separator
    const char *shortcut;
};

// The menu bar as users find it, from left to right and top to bottom.
const MenuRow kMenuBar[] = {
    {"mnuFile", "&File", "mnuNewFile", "New", "Ctrl+N"},
    {"mnuFile", "&File", "mnuSave", "Save", "Ctrl+S"},
    {"mnuFile", "&File", "mnSaveAs", "Save As", ""},
    {"mnuFile", "&File", "mnuOpen", "Open", "Ctrl+O"},
    {"mnuFile", "&File", "mnNwline1", nullptr, ""},
    {"mnuFile", "&File", "mnPrint", "Print", "Ctrl+P"},
    {"mnuFile", "&File", "mnnwline2", nullptr, ""},
    {"mnuFile", "&File", "mnuExit", "Exit", ""},
    {"mnEdit", "Edit", "mnCut", "Cut", "Ctrl+X"},
    {"mnEdit", "Edit", "mnCopy", "Copy", "Ctrl+C"},
    {"mnEdit", "Edit", "mnPaste", "Paste", "Ctrl+V"},
    {"mnEdit", "Edit", "mnDel", "Delete", ""},
    {"mnFrmat", "Format", "mFont", "Font", ""},
    {"mnMore", "More", "mnPass", "Key", "Ctrl+K"},
    {"mnMore", "More", "mnAbout", "About", ""},
};

}  // namespace

// Makes Qt::Key known to the meta-type system, through which addColumn<Qt::Key>() and
// QFETCH(Qt::Key, key) keep a key in a data row.
Q_DECLARE_METATYPE(Qt::Key)

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and for a data-driven
    // one before and after each row, so no row sees the state another row left.
    void init();
    void cleanup();

    void menuBarIsExactlyTheTable();
    void windowStartsAtItsDesignSize();
    // Qt Test pairs a slot ending in _data with the slot of the same name without the ending: the
    // first fills the table, the second then runs once per row and reads its columns with QFETCH.
    void shortcutsRunTheirCommandsWhileEditorHasFocus_data();
    void shortcutsRunTheirCommandsWhileEditorHasFocus();
    void editorKeepsItsOwnKeys();

    void newAsksAndEmptiesTheEditorOnly_data();
    void newAsksAndEmptiesTheEditorOnly();
    void newAfterOpenSavesEmptyDocumentToThatFile();
    void exitAsksThenRunsTheCloseFlow_data();
    void exitAsksThenRunsTheCloseFlow();
    void formattingAloneClosesWithoutQuestion();
    void openOnChangedDocumentOffersSavingFirst_data();
    void openOnChangedDocumentOffersSavingFirst();

    void resizeRuleSizesTheEditor_data();
    void resizeRuleSizesTheEditor();
    void minimizedWindowLeavesTheEditorAlone();

    void editCommandsUseTheClipboard_data();
    void editCommandsUseTheClipboard();

    void fontIsAppliedToTheSelection();
    void cancelledFontAppliesWhatTheDialogHolds();
    void fontStillAppliesAfterPrintSetCancelError();

    void headerNamesTheDocument_data();
    void headerNamesTheDocument();
    void printSendsOneJobPerCopy_data();
    void printSendsOneJobPerCopy();
    void printEndsSilentlyOnFailedJob();
    void printToPdfHoldsHeaderAndText();

    void dialogsCentreOnTheMainWindowUnclamped_data();
    void dialogsCentreOnTheMainWindowUnclamped();
    void centredPositionIsComputedInTwips_data();
    void centredPositionIsComputedInTwips();

    void keyDialogLooksAsDesigned();
    void keyDialogFirstShowsTheDefaultPassphrase();
    void keyDialogTakesElevenCharactersMasked();
    void keyDialogSaveAndCancel_data();
    void keyDialogSaveAndCancel();
    void keyDialogIgnoresEnterAndEscape();
    void keyCommandRunsTheRealDialog();
    void emptyPassphraseFromKeyDialogIsRefusedOnSave();
    void keyDialogLetsThePassphraseOutByNoWay();

    void aboutBeepsThenShowsTheDialog();
    void aboutDialogLooksAsDesigned();
    void aboutLinkOpensTheAddressEachClick();
    void onlyWebAddressesAreOpened_data();
    void onlyWebAddressesAreOpened();

    void windowsAreGrabbedForPeopleToSee();

private:
    // Holds checks of its own. A failed check returns from this helper and not from its caller, so
    // a caller must look at QTest::currentTestFailed() before it goes on.
    void showActive();
    void select(const QString &text, int from, int to);

    // The order of these members matters: they are destroyed from last to first, so the driver and
    // the window go before the fakes that the window was given by reference or pointer.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<FakeFileSystem> files_;
    std::unique_ptr<FakeClipboard> clipboard_;
    std::unique_ptr<RecordingPrinter> printer_;
    std::unique_ptr<RecordingShell> shell_;
    std::unique_ptr<frm1> window_;
    std::unique_ptr<ModalDriver> driver_;
};

// Builds the fakes first and the window last, since the window's constructor takes them. Assigning
// to a pointer destroys the fake of the previous test, which is why cleanup() must already have
// destroyed the window that used it.
void WindowTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    dialogs_ = std::make_unique<ScriptedDialogs>();
    files_ = std::make_unique<FakeFileSystem>();
    clipboard_ = std::make_unique<FakeClipboard>();
    printer_ = std::make_unique<RecordingPrinter>();
    shell_ = std::make_unique<RecordingShell>();
    window_ = std::make_unique<frm1>(*dialogs_, *files_,
                                     frm1::Desktop{clipboard_.get(), printer_.get(), shell_.get()});
    // Stays idle until a test calls expect(), which starts its polling of the event loop.
    driver_ = std::make_unique<ModalDriver>();
}

// Collects what went off the plan, tears the window down, and only then checks. QVERIFY2 returns
// from the function when it fails, so a check placed earlier would skip the resets and leave this
// test's window alive for the next one.
void WindowTest::cleanup() {
    // Must be read before the driver is destroyed on the next line.
    const QString trouble = driver_->trouble();
    driver_.reset();  // stops its polling before the next test
    window_.reset();
    // Read after the window is gone, so that a dialog asked for during its destruction would be
    // counted as well.
    const QString offScript = dialogs_->offScript();
    dialogs_.reset();
    QVERIFY2(offScript.isEmpty(), qPrintable(offScript));
    QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
}

// Brings the window to the state in which typed keys reach the editor: shown, active and with the
// editor focused. Tests that send keys to the editor call this first.
void WindowTest::showActive() {
    window_->show();
    // A widget gets the keyboard focus only in an active window, and activation comes from the
    // window system some time after show(), so both steps are waited for.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    window_->editor()->setFocus();
    QTRY_VERIFY(window_->editor()->hasFocus());
}

// Replaces the whole text, then selects from `from` up to but not including `to`, leaving the
// cursor at `to`. Positions count a line break as one: in "Hello\nworld", 3 to 8 covers "lo", the
// break and "wo". Equal positions give a bare cursor with nothing selected.
void WindowTest::select(const QString &text, int from, int to) {
    platform::RichTextBox *editor = window_->editor();
    editor->SetText(text);
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    // textCursor() handed out a copy, so the selection made on it takes effect in the editor only
    // once it is set back.
    editor->setTextCursor(cursor);
}

// --- menus and keys -------------------------------------------------------------

void WindowTest::menuBarIsExactlyTheTable() {
    QStringList seen;
    for (QAction *top : window_->menuBar()->actions()) {
        QVERIFY(top->isVisible());
        QMenu *menu = top->menu();
        QVERIFY(menu);
        for (QAction *item : menu->actions()) {
            QVERIFY2(item->isVisible() && item->isEnabled() && !item->isCheckable(),
                     qPrintable(item->objectName()));
            // One line per item, such as "mnuFile|&File|mnuNewFile|New|Ctrl+N"; a separator gives
            // "mnuFile|&File|mnNwline1|-|". PortableText keeps the shortcut's spelling the same on
            // every platform and in every language.
            seen << QStringList{menu->objectName(), top->text(), item->objectName(),
                                item->isSeparator() ? QStringLiteral("-") : item->text(),
                                item->shortcut().toString(QKeySequence::PortableText)}
                        .join(u'|');
        }
    }
    // Built in the same shape and with the same "-" for a separator, so the two lists differ only
    // where the menus do.
    QStringList expected;
    for (const MenuRow &row : kMenuBar) {
        expected << QStringList{QString::fromLatin1(row.menu), QString::fromLatin1(row.menuCaption),
                                QString::fromLatin1(row.item),
                                row.caption ? QString::fromLatin1(row.caption)
                                            : QStringLiteral("-"),
                                QString::fromLatin1(row.shortcut)}
                        .join(u'|');
    }
    QCOMPARE(seen, expected);
}

void WindowTest::windowStartsAtItsDesignSize() {
    QCOMPARE(window_->windowTitle(), QStringLiteral("Sealix  1.0"));
    QVERIFY(!window_->windowIcon().isNull());
    // Converts design sizes given in twips, 1440 to the inch, to pixels at this window's
    // resolution. At 96 dpi a pixel is 15 twips, so the 9750 by 6840 checked below come to 650 by
    // 456 pixels.
    const platform::Twips twips(*window_);
    window_->show();
    // The frame that the centring check needs is known only once the window system has put the
    // window on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QCOMPARE(window_->centralWidget()->size(), twips.size(9750, 6840));
    QCOMPARE(window_->editor()->pos(), QPoint(0, 0));
    const QFont font = window_->editor()->font();
    QCOMPARE(font.family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(font.pointSizeF(), 8.25);
    QVERIFY(font.bold());
    // An unsaved new document counts as having been saved empty. The tests of closing and opening
    // rely on this: a window left empty asks no question.
    QCOMPARE(window_->savedText(), QString());
    QCOMPARE(window_->editor()->Text(), QString());
    // Centred as far as the frame, unknown until the window is shown, allows.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QPoint offset =
            window_->frameGeometry().center() - screen->availableGeometry().center();
        // Allows four pixels for both directions together: an offset of (2, -2) passes, while (3,
        // 2) adds up to five and fails.
        QVERIFY2(offset.manhattanLength() <= 4,
                 qPrintable(QStringLiteral("%1, %2").arg(offset.x()).arg(offset.y())));
    }
}

void WindowTest::shortcutsRunTheirCommandsWhileEditorHasFocus_data() {
    QTest::addColumn<Qt::Key>("key");
    for (Qt::Key key :
         {Qt::Key_N, Qt::Key_S, Qt::Key_O, Qt::Key_P, Qt::Key_K, Qt::Key_X, Qt::Key_C, Qt::Key_V}) {
        // Names the row after the key alone, such as "N"; Ctrl is added by the test itself.
        QTest::newRow(qPrintable(QKeySequence(key).toString())) << key;
    }
}

// The editor control has its own meaning for most of these keys; each must run the
// menu command instead.
void WindowTest::shortcutsRunTheirCommandsWhileEditorHasFocus() {
    QFETCH(Qt::Key, key);
    showActive();
    // A failure inside showActive() has returned only from that helper; going on would send keys
    // to an editor without focus.
    if (QTest::currentTestFailed()) return;
    // With all three letters selected, Cut and Copy have something to take and Paste has something
    // to replace. The text also counts as an unsaved change, which is why Open asks a question
    // first.
    select(QStringLiteral("abc"), 0, 3);
    clipboard_->text = QStringLiteral("pasted");
    // Filled in by the handler for Ctrl+K. The handler captures by reference, which holds because
    // it runs while this function is still waiting inside the key press.
    QString dialogSeen;
    // Queues one refusal or cancellation for each dialog the command will open, so that the
    // command ends without changing a file. An answer missing here, or one left over, is reported
    // in cleanup().
    switch (key) {
        case Qt::Key_N:
            dialogs_->answers.push_back(Answer::No);
            break;
        case Qt::Key_S:
            dialogs_->paths.push_back(std::nullopt);
            break;
        case Qt::Key_O:
            dialogs_->answers.push_back(Answer::No);  // "Save Changes ?" for "abc"
            dialogs_->paths.push_back(std::nullopt);
            break;
        case Qt::Key_P:
            dialogs_->prints.push_back(std::nullopt);
            break;
        case Qt::Key_K:
            driver_->expect([&](QWidget *modal) {
                dialogSeen = modal->windowTitle();
                reject(modal);
            });
            break;
        // Cut, Copy and Paste open no dialog and need nothing queued.
        default:
            break;
    }

    // The key is sent to the editor, not to the window or the menu, so the editor is given its
    // chance to take it. The checks follow without waiting: the command, dialogs included, must
    // have finished when this returns.
    QTest::keyClick(window_->editor(), key, Qt::ControlModifier);

    // Each case looks for a trace that only the menu command leaves: a request to the scripted
    // dialogs, a dialog title, or a change to the fake clipboard, which the editor's own handling
    // of the key would not touch.
    switch (key) {
        case Qt::Key_N:
            QCOMPARE(dialogs_->messages.size(), std::size_t{1});
            QCOMPARE(dialogs_->messages[0].text, QStringLiteral("New file ? "));
            break;
        case Qt::Key_S:
            QCOMPARE(dialogs_->files.size(), std::size_t{1});
            QCOMPARE(dialogs_->files[0].mode, platform::FileRequest::Mode::Save);
            break;
        case Qt::Key_O:
            QCOMPARE(dialogs_->files.size(), std::size_t{1});
            QCOMPARE(dialogs_->files[0].mode, platform::FileRequest::Mode::Open);
            break;
        case Qt::Key_P:
            QCOMPARE(dialogs_->printDialogs, 1);
            break;
        case Qt::Key_K:
            QCOMPARE(dialogSeen, QStringLiteral("Key"));
            break;
        case Qt::Key_X:
            QCOMPARE(clipboard_->text, QStringLiteral("abc"));
            QCOMPARE(window_->editor()->Text(), QString());
            break;
        case Qt::Key_C:
            QCOMPARE(clipboard_->text, QStringLiteral("abc"));
            // Copy empties the clipboard exactly once before it fills it.
            QCOMPARE(clipboard_->clears, 1);
            break;
        case Qt::Key_V:
            // The pasted text replaced the selected "abc" completely, so nothing of it remains.
            QCOMPARE(window_->editor()->Text(), QStringLiteral("pasted"));
            break;
        default:
            // A key added to the data table without a check of its own ends up here and fails
            // instead of passing unnoticed.
            QFAIL("no check for this key");
    }
}

// The counterpart of the shortcut test: keys that are not in the menu table keep the meaning the
// editor gives them, here typing, selecting with Shift, undo and redo.
void WindowTest::editorKeepsItsOwnKeys() {
    showActive();
    if (QTest::currentTestFailed()) return;
    QTest::keyClicks(window_->editor(), QStringLiteral("ab"));
    // The cursor stands after "b", so one step left with Shift selects just that letter.
    QTest::keyClick(window_->editor(), Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(window_->editor()->SelText(), QStringLiteral("b"));
    QTest::keyClick(window_->editor(), Qt::Key_Z, Qt::ControlModifier);
    // How much a single undo takes back is left open; it must take back something. The redo below
    // must then restore exactly "ab".
    QVERIFY(window_->editor()->Text() != QStringLiteral("ab"));
    QTest::keyClick(window_->editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(window_->editor()->Text(), QStringLiteral("ab"));
}

// --- New, Exit, Open, close -------------------------------------------------------

void WindowTest::newAsksAndEmptiesTheEditorOnly_data() {
    QTest::addColumn<Answer>("answer");
    QTest::newRow("Yes") << Answer::Yes;
    QTest::newRow("No") << Answer::No;
}

// New asks once and, on Yes, empties the text. It does not offer to save the draft, and in both
// rows the file name and the saved text stay as they were.
void WindowTest::newAsksAndEmptiesTheEditorOnly() {
    QFETCH(Answer, answer);
    window_->editor()->SetText(QStringLiteral("draft"));
    // Gives the document a file name without opening a file, so that the check below can see
    // whether New forgets it.
    window_->commonDialog().FileName = dir_->filePath(QStringLiteral("draft.sx1"));
    dialogs_->answers.push_back(answer);

    window_->mnuNewFile_Click();

    QCOMPARE(dialogs_->messages.size(), std::size_t{1});
    const platform::MessageRequest &question = dialogs_->messages[0];
    QCOMPARE(question.text, QStringLiteral("New file ? "));
    QCOMPARE(question.title, QStringLiteral("Yes or No"));
    QCOMPARE(question.buttons, Buttons::YesNo);
    QCOMPARE(question.defaultButton, Answer::Yes);
    QCOMPARE(question.icon, Icon::None);
    QCOMPARE(window_->editor()->Text(),
             answer == Answer::Yes ? QString() : QStringLiteral("draft"));
    // The name survives even on Yes, so a later Save goes to the same file; the next test follows
    // that through to the disk.
    QCOMPARE(window_->commonDialog().FileName, dir_->filePath(QStringLiteral("draft.sx1")));
    // The saved text was empty from the start and New leaves it so. After No, "draft" therefore
    // still counts as an unsaved change.
    QCOMPARE(window_->savedText(), QString());
    QVERIFY(dialogs_->files.empty());
}

void WindowTest::newAfterOpenSavesEmptyDocumentToThatFile() {
    const QString path = dir_->filePath(QStringLiteral("letter.sx1"));
    // Works on a copy, since the Save below overwrites the file and the fixture is shared with
    // other tests.
    QVERIFY(QFile::copy(QStringLiteral(SEALIX_FIXTURES "/letter.sx1"), path));
    dialogs_->paths.push_back(path);
    window_->mnuOpen_Click();
    QVERIFY(!window_->editor()->Text().isEmpty());
    dialogs_->answers.push_back(Answer::Yes);
    window_->mnuNewFile_Click();

    window_->mnuSave_Click();  // no dialog: the opened file is still the document's

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // An empty document is stored as one line break and nothing else, so the letter's former
    // content is gone from the file.
    QCOMPARE(file.readAll(), QByteArray("\r\n"));
    // The single request is the Open dialog from above; a Save that asked for a path would have
    // made it two.
    QCOMPARE(dialogs_->files.size(), std::size_t{1});
}

// `sure` is the answer to the first question. A second question follows only where the text was
// changed and the first answer was Yes, and the test then answers it with No.
void WindowTest::exitAsksThenRunsTheCloseFlow_data() {
    QTest::addColumn<bool>("changed");
    QTest::addColumn<Answer>("sure");
    QTest::addColumn<bool>("closes");

    QTest::newRow("unchanged, Yes") << false << Answer::Yes << true;
    QTest::newRow("unchanged, No") << false << Answer::No << false;
    QTest::newRow("changed, Yes, then No to saving") << true << Answer::Yes << true;
    QTest::newRow("changed, No") << true << Answer::No << false;
}

void WindowTest::exitAsksThenRunsTheCloseFlow() {
    QFETCH(bool, changed);
    QFETCH(Answer, sure);
    QFETCH(bool, closes);
    // Needed for the visibility check at the end, since a window that was never shown would look
    // closed in every row.
    window_->show();
    if (changed) window_->editor()->SetText(QStringLiteral("changed"));
    dialogs_->answers.push_back(sure);
    // The answer to "Save Changes ?". It is queued only for the row that gets this far, because an
    // unused answer would fail the test in cleanup().
    if (changed && sure == Answer::Yes) dialogs_->answers.push_back(Answer::No);

    window_->mnuExit_Click();

    QVERIFY(!dialogs_->messages.empty());
    QCOMPARE(dialogs_->messages[0].text, QStringLiteral("Are you sure"));
    QCOMPARE(dialogs_->messages[0].title, QStringLiteral("Yes or No"));
    QCOMPARE(dialogs_->messages[0].buttons, Buttons::YesNo);
    QCOMPARE(dialogs_->messages[0].defaultButton, Answer::Yes);
    // Exit asks its own question first. Refusing it ends the matter with one message; agreeing on
    // a changed document leads to the second question from the close flow.
    QCOMPARE(dialogs_->messages.size(), std::size_t{changed && sure == Answer::Yes ? 2u : 1u});
    if (dialogs_->messages.size() == 2) {
        QCOMPARE(dialogs_->messages[1].text, QStringLiteral("Save Changes ?"));
        QCOMPARE(dialogs_->messages[1].title, QStringLiteral("Sealix"));
    }
    QCOMPARE(window_->isVisible(), !closes);
    // Holds for every row: either the window stays open or the changes are dropped, and neither
    // writes a file.
    QCOMPARE(files_->writes, 0);
}

void WindowTest::formattingAloneClosesWithoutQuestion() {
    window_->show();
    select(QStringLiteral("plain words"), 0, 5);
    window_->commonDialog().FontName = QStringLiteral("DejaVu Serif");
    dialogs_->fonts.push_back(
        platform::FontChoice{QStringLiteral("DejaVu Serif"), 20, true, true, true, true, 0x0000FF});
    window_->mFont_Click();
    // The text stands as it was opened: only its look has changed.
    window_->editor()->SetText(window_->editor()->Text());
    // Puts back the empty text that the window started with, so that the text equals the saved
    // text again and the close flow finds nothing to ask about.
    select(QStringLiteral(""), 0, 0);

    // close() returns false when the window refuses to close, which a question answered against
    // closing would cause.
    QVERIFY(window_->close());
    QVERIFY(dialogs_->messages.empty());
}

void WindowTest::openOnChangedDocumentOffersSavingFirst_data() {
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("saveCancelled");
    QTest::addColumn<bool>("opens");

    QTest::newRow("Yes, saved") << Answer::Yes << false << true;
    QTest::newRow("Yes, Save dialog cancelled") << Answer::Yes << true << false;
    QTest::newRow("No, changes dropped") << Answer::No << false << true;
}

// Open on a changed document goes through up to three dialogs: the question, a Save dialog on Yes,
// and then the Open dialog. Cancelling the Save dialog must stop the whole command, so that the
// draft is not lost.
void WindowTest::openOnChangedDocumentOffersSavingFirst() {
    QFETCH(Answer, answer);
    QFETCH(bool, saveCancelled);
    QFETCH(bool, opens);
    // The draft path is only named here. The file comes into being if the Save succeeds, which is
    // what the check for its existence relies on.
    const QString draft = dir_->filePath(QStringLiteral("draft.sx1"));
    const QString letter = dir_->filePath(QStringLiteral("letter.sx1"));
    QVERIFY(QFile::copy(QStringLiteral(SEALIX_FIXTURES "/letter.sx1"), letter));
    window_->editor()->SetText(QStringLiteral("draft"));
    dialogs_->answers.push_back(answer);
    // Both file dialogs take their paths from one queue, so the path for Save has to be queued
    // before the path for Open.
    if (answer == Answer::Yes)
        dialogs_->paths.push_back(saveCancelled ? std::nullopt : std::optional(draft));
    // When the command stops early, no path for the Open dialog may be queued, or cleanup() would
    // report it as never shown.
    if (opens) dialogs_->paths.push_back(letter);

    window_->mnuOpen_Click();

    QCOMPARE(dialogs_->messages.size(), std::size_t{1});
    QCOMPARE(dialogs_->messages[0].text, QStringLiteral("Save Changes ?"));
    QCOMPARE(dialogs_->messages[0].title, QStringLiteral("Sealix"));
    QCOMPARE(dialogs_->messages[0].buttons, Buttons::YesNo);
    QCOMPARE(QFileInfo::exists(draft), answer == Answer::Yes && !saveCancelled);
    if (opens) {
        QCOMPARE(window_->commonDialog().FileName, letter);
        QVERIFY(window_->editor()->Text() != QStringLiteral("draft"));
        // A freshly opened text becomes the saved text, so closing or opening again at once would
        // raise no question.
        QCOMPARE(window_->savedText(), window_->editor()->Text());
    } else {
        QCOMPARE(dialogs_->files.size(), std::size_t{1});  // the Save dialog only
        QCOMPARE(window_->editor()->Text(), QStringLiteral("draft"));
        // The cancelled Save must not mark the draft as saved either; it still counts as changed.
        QCOMPARE(window_->savedText(), QString());
    }
}

// --- resize ----------------------------------------------------------------------

void WindowTest::resizeRuleSizesTheEditor_data() {
    QTest::addColumn<QSize>("outer");
    QTest::newRow("design size") << QSize(650, 476);
    QTest::newRow("large") << QSize(1000, 700);
    QTest::newRow("narrower than the margin") << QSize(10, 300);
    QTest::newRow("lower than the margin") << QSize(300, 20);
}

void WindowTest::resizeRuleSizesTheEditor() {
    QFETCH(QSize, outer);
    window_->show();
    // Without this the window's own minimum size could keep it from shrinking to the two smallest
    // rows.
    window_->setMinimumSize(1, 1);
    window_->resize(outer);
    // The window system may carry out a resize later, or in steps, so the test waits for the size
    // before it measures the frame.
    QTRY_COMPARE(window_->size(), outer);
    const platform::Twips twips(*window_);
    const QSize frame = window_->frameGeometry().size();
    // The rule starts from the outer size, frame included, and subtracts in twips. At 96 dpi a
    // frame 650 pixels wide gives 9750 - 255 = 9495 twips, or 633 pixels. One 10 pixels wide gives
    // 150 - 255, which is negative and is held at 0.
    const QSize expected(std::max(0, twips.toPixelsX(twips.fromPixelsX(frame.width()) - 255)),
                         std::max(0, twips.toPixelsY(twips.fromPixelsY(frame.height()) - 855)));
    QCOMPARE(window_->editor()->size(), expected);
    QCOMPARE(window_->editor()->pos(), QPoint(0, 0));
}

// While minimized the window may be given a new size without the editor following. The rule has to
// catch up on restoring, or the editor would keep the old size inside a larger window.
void WindowTest::minimizedWindowLeavesTheEditorAlone() {
    window_->show();
    const QSize before = window_->editor()->size();
    window_->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(window_->isMinimized());
    // Differs from the first size in both directions, so the editor's size must change once the
    // rule runs again.
    window_->resize(900, 800);
    QCOMPARE(window_->editor()->size(), before);
    window_->setWindowState(Qt::WindowNoState);
    QTRY_VERIFY(!window_->isMinimized());
    QTRY_VERIFY(window_->editor()->size() != before);
}

// --- edit commands ---------------------------------------------------------------

void WindowTest::editCommandsUseTheClipboard_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("text");       // afterwards
    QTest::addColumn<QString>("clipboard");  // afterwards

    // What the clipboard holds before any command. A row that expects it says that the command
    // left the clipboard alone, as Delete does, or only read it, as Paste does.
    const QString other = FakeClipboard().text;
    QTest::newRow("Copy") << "Copy" << 0 << 5 << "Hello world"
                          << "Hello";
    // Copy with nothing selected still clears the clipboard, so what another program put there is
    // lost. Cut behaves the same way two rows further down.
    QTest::newRow("Copy, nothing selected") << "Copy" << 3 << 3 << "Hello world"
                                            << "";
    // Positions 3 to 8 take "lo", the break and "wo". The break counts as one position but reaches
    // the clipboard as the two characters \r\n.
    QTest::newRow("Copy across lines") << "Copy" << 3 << 8 << "Hello world"
                                       << "lo\r\nwo";
    QTest::newRow("Cut") << "Cut" << 5 << 11 << "Hello"
                         << " world";
    QTest::newRow("Cut, nothing selected") << "Cut" << 2 << 2 << "Hello world"
                                           << "";
    QTest::newRow("Delete") << "Delete" << 0 << 6 << "world" << other;
    QTest::newRow("Delete, nothing selected") << "Delete" << 4 << 4 << "Hello world" << other;
    QTest::newRow("Paste over selection") << "Paste" << 0 << 5 << (other + " world") << other;
    QTest::newRow("Paste at the cursor")
        << "Paste" << 5 << 5 << ("Hello" + other + " world") << other;
}

void WindowTest::editCommandsUseTheClipboard() {
    QFETCH(QString, command);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, text);
    QFETCH(QString, clipboard);
    // The row's name decides which text is used: the one whose name contains "lines" gets two
    // lines. Renaming a row can therefore change what it tests.
    const bool lines = QString::fromLatin1(QTest::currentDataTag()).contains(u"lines");
    select(lines ? QStringLiteral("Hello\nworld") : QStringLiteral("Hello world"), from, to);
    // Text() reports each break as \r\n even though the text was set with \n, so the expected text
    // is replaced for this row.
    if (lines) text = QStringLiteral("Hello\r\nworld");
    // Formatting never reaches the clipboard.
    window_->editor()->SetSelBold(true);
    // Colours keep red in the lowest byte, so this is pure red.
    window_->editor()->SetSelColor(0x0000FF);

    // At most one of these conditions holds for a row. A misspelt command would run none of them
    // and fail in the comparisons for the rows where a command changes something.
    if (command == u"Copy") window_->mnCopy_Click();
    if (command == u"Cut") window_->mnCut_Click();
    if (command == u"Delete") window_->mnDel_Click();
    if (command == u"Paste") window_->mnPaste_Click();

    QCOMPARE(window_->editor()->Text(), text);
    QCOMPARE(clipboard_->text, clipboard);
}

// --- font --------------------------------------------------------------------------

void WindowTest::fontIsAppliedToTheSelection() {
    select(QStringLiteral("one two three"), 4, 7);
    // The selection 4 to 7 is the word "two". The size 14.5 has an exact binary form, so it can be
    // compared without a tolerance after passing through a float.
    const platform::FontChoice choice{
        QStringLiteral("DejaVu Serif"), 14.5f, true, true, true, true, 0x00C08040};
    dialogs_->fonts.push_back(choice);

    window_->mFont_Click();

    QCOMPARE(dialogs_->fontRequests.size(), std::size_t{1});
    QCOMPARE(dialogs_->fontRequests[0].flags, 259);
    QCOMPARE(dialogs_->fontRequests[0].title, QStringLiteral("FONT SELECTION"));
    QTextCursor cursor = window_->editor()->textCursor();
    cursor.setPosition(6);  // inside "two"
    // charFormat() describes the character before the cursor. At position 6 that is the "w" of
    // "two"; at position 2, further down, it is the "n" of "one".
    const QTextCharFormat inside = cursor.charFormat();
    QCOMPARE(inside.fontFamilies().toStringList().value(0), choice.name);
    QCOMPARE(inside.fontPointSize(), 14.5);
    QCOMPARE(inside.fontWeight(), int(QFont::Bold));
    QVERIFY(inside.fontItalic() && inside.fontUnderline() && inside.fontStrikeOut());
    // The choice 0x00C08040 is read from its lowest byte up: red 0x40, green 0x80, blue 0xC0.
    QCOMPARE(inside.foreground().color(), QColor(0x40, 0x80, 0xC0));
    cursor.setPosition(2);  // "one" is not selected
    QVERIFY(!cursor.charFormat().fontItalic());
    QCOMPARE(window_->editor()->font().family(), choice.name);
    QCOMPARE(window_->editor()->Text(), QStringLiteral("one two three"));
    QCOMPARE(window_->commonDialog().FontName, choice.name);
}

// Cancel does not mean that nothing happens: the command applies whatever font the dialog object
// holds at that moment. The two halves show this before and after a choice has been confirmed.
void WindowTest::cancelledFontAppliesWhatTheDialogHolds() {
    // Before any choice: the dialog names no font and no size, which the editor
    // refuses; the rest is applied.
    select(QStringLiteral("abc"), 0, 3);
    dialogs_->fonts.push_back(std::nullopt);
    window_->mFont_Click();
    QTextCursor cursor = window_->editor()->textCursor();
    cursor.setPosition(2);
    // The editor's own font starts out bold, so a normal weight here shows that the dialog's "not
    // bold" was applied despite the Cancel.
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Normal));
    QCOMPARE(window_->editor()->font().family(), QStringLiteral("MS Sans Serif"));
    // No size was set on the text at all, as opposed to a size of zero, so it goes on using the
    // editor's own.
    QVERIFY(!cursor.charFormat().hasProperty(QTextFormat::FontPointSize));

    // After a confirmed choice, Cancel applies that choice again.
    dialogs_->fonts.push_back(
        platform::FontChoice{QStringLiteral("DejaVu Serif"), 20, false, true, false, false, 0});
    window_->mFont_Click();
    // New text with a new selection for the cancelled dialog to act on.
    select(QStringLiteral("xyz"), 0, 3);
    dialogs_->fonts.push_back(std::nullopt);
    window_->mFont_Click();
    cursor = window_->editor()->textCursor();
    cursor.setPosition(2);
    QCOMPARE(cursor.charFormat().fontPointSize(), 20.0);
    QVERIFY(cursor.charFormat().fontItalic());
    // The second request opened with the confirmed font already filled in, so the choice was kept
    // between the two dialogs.
    QCOMPARE(dialogs_->fontRequests.back().initial.name, QStringLiteral("DejaVu Serif"));
}

// Print and Font share one dialog object. Printing switches on its CancelError and leaves it on,
// and a later cancelled Font dialog must still apply the font held, as in the test above.
void WindowTest::fontStillAppliesAfterPrintSetCancelError() {
    dialogs_->prints.push_back(std::nullopt);
    window_->mnPrint_Click();
    QVERIFY(window_->commonDialog().CancelError);
    dialogs_->fonts.push_back(
        platform::FontChoice{QStringLiteral("DejaVu Serif"), 11, false, true, false, false, 0});
    // Confirms an italic font, so that the dialog object holds something recognisable when it is
    // cancelled below.
    window_->mFont_Click();
    select(QStringLiteral("abc"), 0, 3);
    dialogs_->fonts.push_back(std::nullopt);

    window_->mFont_Click();

    QTextCursor cursor = window_->editor()->textCursor();
    cursor.setPosition(2);
    // Italic on the new text shows that the command ran to its end although CancelError was set
    // when the dialog was cancelled.
    QVERIFY(cursor.charFormat().fontItalic());
}

// --- print -------------------------------------------------------------------------

void WindowTest::headerNamesTheDocument_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("header");

    const QString lead = QStringLiteral("         Sealix : ");
    QTest::newRow("no file") << "" << lead + "Untitled";
    QTest::newRow("letter.sx1") << "C:\\docs\\letter.sx1" << lead + "letter";
    QTest::newRow("case counts") << "C:\\docs\\letter.SX1" << lead + "letter.SX1";
    QTest::newRow("every match goes") << "C:\\docs\\a.sx1.sx1" << lead + "a";
    QTest::newRow("inside the name") << "C:\\docs\\my.sx1notes.txt" << lead + "mynotes.txt";
    QTest::newRow("other extension") << "C:\\docs\\notes.txt" << lead + "notes.txt";
    // A name without a dot gives an empty title, not "Untitled". The next row shows that a dot in
    // a folder does not count.
    QTest::newRow("no dot") << "C:\\docs\\letter" << lead;
    QTest::newRow("dot in a folder only") << "C:\\my.docs\\letter" << lead;
    QTest::newRow("a path of this system") << "/home/ann/my.docs/letter.sx1" << lead + "letter";
    QTest::newRow("no dot, path of this system") << "/home/ann/my.docs/letter" << lead;
}

void WindowTest::headerNamesTheDocument() {
    QFETCH(QString, fileName);
    QFETCH(QString, header);
    // PrintText() is static, so the header can be checked for any path without a window or a
    // printer. The page starts with an empty line, and another one separates the header from the
    // text.
    QCOMPARE(frm1::PrintText(fileName, QStringLiteral("Dear Ann,\r\nhello.")),
             QStringLiteral("\r\n") + header + QStringLiteral("\r\n\r\nDear Ann,\r\nhello."));
}

void WindowTest::printSendsOneJobPerCopy_data() {
    // No value stands for a cancelled print dialog, as in the queue of scripted answers.
    QTest::addColumn<std::optional<int>>("copies");
    QTest::addColumn<QString>("text");
    QTest::newRow("cancelled") << std::optional<int>() << "Hello";
    QTest::newRow("one copy") << std::optional<int>(1) << "Hello";
    QTest::newRow("three copies") << std::optional<int>(3) << "Line 1\r\nLine 2";
    QTest::newRow("empty text") << std::optional<int>(1) << "";
}

void WindowTest::printSendsOneJobPerCopy() {
    QFETCH(std::optional<int>, copies);
    QFETCH(QString, text);
    window_->editor()->SetText(text);
    window_->commonDialog().FileName = dir_->filePath(QStringLiteral("letter.sx1"));
    dialogs_->prints.push_back(copies);

    window_->mnPrint_Click();

    // What one copy should send: the header, the text, and the final line break that
    // RecordingPrinter::Print() adds to each piece it is given. Any further call to Print() would
    // show up as an extra break.
    const QString job =
        QStringLiteral("\r\n         Sealix : letter\r\n\r\n") + text + QStringLiteral("\r\n");
    // A list of as many equal jobs as copies were asked for. A cancelled dialog counts as zero
    // copies and so expects an empty list.
    QCOMPARE(printer_->jobs, QStringList(copies.value_or(0), job).mid(0));
    QVERIFY(dialogs_->messages.empty());
    QCOMPARE(window_->editor()->Text(), text);
    // The header shortens the name to "letter", but the document must keep its full path for the
    // next Save.
    QCOMPARE(window_->commonDialog().FileName, dir_->filePath(QStringLiteral("letter.sx1")));
}

void WindowTest::printEndsSilentlyOnFailedJob() {
    // The first EndDoc() finds no jobs recorded, and 0 >= 1 is false, so it succeeds. At the
    // second, 1 >= 1 holds and it returns false without recording the job.
    printer_->failAfterJobs = 1;
    dialogs_->prints.push_back(3);
    window_->mnPrint_Click();
    QCOMPARE(printer_->jobs.size(), 1);
    // The user is told nothing: the three copies asked for end after one, with no message box.
    QVERIFY(dialogs_->messages.empty());
}

// The one print test that goes through the real Qt printer. It writes a PDF and has an outside
// program turn it back into text, so it is skipped where that program is not installed.
void WindowTest::printToPdfHoldsHeaderAndText() {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
    // Declared before the window that prints to it, so that it also outlives that window.
    platform::QtPrinter pdf;
    const QString output = dir_->filePath(QStringLiteral("letter.pdf"));
    pdf.device()->setOutputFormat(QPrinter::PdfFormat);
    pdf.device()->setOutputFileName(output);
    // A second main window, since the one from init() is bound to the recording printer. It shares
    // the other fakes, so its dialogs are still scripted.
    frm1 window(*dialogs_, *files_, frm1::Desktop{clipboard_.get(), &pdf, shell_.get()});
    window.commonDialog().FileName = dir_->filePath(QStringLiteral("letter.sx1"));
    window.editor()->SetText(QStringLiteral("Dear Ann,\nthe keys are under the mat."));
    dialogs_->prints.push_back(1);

    window.mnPrint_Click();

    QProcess extract;
    // The last argument sends the extracted text to standard output instead of to a file.
    extract.start(pdftotext, {QStringLiteral("-layout"), output, QStringLiteral("-")});
    QVERIFY(extract.waitForFinished(30000));
    QCOMPARE(extract.exitCode(), 0);
    QStringList lines;
    for (const QString &line : QString::fromUtf8(extract.readAllStandardOutput()).split(u'\n')) {
        // Indentation and empty lines depend on how the page was laid out, and the header itself
        // starts with spaces, so only the trimmed words of each line are compared.
        if (!line.trimmed().isEmpty()) lines << line.trimmed();
    }
    QCOMPARE(lines, QStringList({QStringLiteral("Sealix : letter"), QStringLiteral("Dear Ann,"),
                                 QStringLiteral("the keys are under the mat.")}));
}

// --- placement -----------------------------------------------------------------------

void WindowTest::dialogsCentreOnTheMainWindowUnclamped_data() {
    // Two of the rows put the main window beyond a corner of an ordinary screen. The dialogs must
    // follow it there rather than be pulled back into view.
    QTest::addColumn<QPoint>("mainAt");
    QTest::newRow("middle") << QPoint(200, 150);
    QTest::newRow("past the top left") << QPoint(-500, -400);
    QTest::newRow("past the bottom right") << QPoint(3000, 2000);
}

void WindowTest::dialogsCentreOnTheMainWindowUnclamped() {
    QFETCH(QPoint, mainAt);
    window_->move(mainAt);
    window_->show();
    // The position includes the frame and may be applied late. The dialogs compute their place
    // from it when they are constructed, so they are created only after this wait.
    QTRY_COMPARE(window_->frameGeometry().topLeft(), mainAt);
    const QRect main = window_->frameGeometry();
    frmPass key(window_->engine(), *window_);
    frmAbout about(*shell_, *window_);
    for (QDialog *dialog : {static_cast<QDialog *>(&key), static_cast<QDialog *>(&about)}) {
        // A dialog that has not been shown has no known frame yet, so the main window's frame, its
        // outer size less its inner size, is added to the dialog's size instead.
        const QSize outer = dialog->size() + (main.size() - window_->geometry().size());
        const QPoint expected(
            int(std::lround(main.x() + main.width() / 2.0 - outer.width() / 2.0)),
            int(std::lround(main.y() + main.height() / 2.0 - outer.height() / 2.0)));
        // Checked once before and once after showing: the first tests the computed position, the
        // second that the window system kept it. One pixel is allowed for rounding, both
        // directions together.
        QVERIFY2((dialog->pos() - expected).manhattanLength() <= 1,
                 qPrintable(dialog->windowTitle()));
        dialog->show();
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY2((dialog->frameGeometry().topLeft() - expected).manhattanLength() <= 1,
                 qPrintable(dialog->windowTitle()));
        dialog->hide();
    }
}

void WindowTest::centredPositionIsComputedInTwips_data() {
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("dialog");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QPoint>("expected");

    // Worked through in pixels: 100 + (666 - 151) / 2 = 357.5, which rounds to 358, and 50 + (515
    // - 98) / 2 = 258.5, which rounds to 259.
    QTest::newRow("96 dpi") << QRect(100, 50, 666, 515) << QSize(151, 98) << 96.0
                            << QPoint(358, 259);
    QTest::newRow("odd halves round")
        << QRect(0, 0, 101, 101) << QSize(50, 50) << 96.0 << QPoint(26, 26);
    // Here -900 + 257.5 = -642.5 becomes -643 and -700 + 208.5 = -491.5 becomes -492, so a
    // negative position is neither cut off at zero nor rounded towards it.
    QTest::newRow("off the screen") << QRect(-900, -700, 666, 515) << QSize(151, 98) << 96.0
                                    << QPoint(-643, -492);  // halves round away from zero
    QTest::newRow("144 dpi") << QRect(100, 50, 999, 773) << QSize(227, 147) << 144.0
                             << QPoint(486, 363);
}

void WindowTest::centredPositionIsComputedInTwips() {
    QFETCH(QRect, owner);
    QFETCH(QSize, dialog);
    QFETCH(double, dpi);
    QFETCH(QPoint, expected);
    // The resolution is passed in, so rows for different dpi values run on any screen and need no
    // window.
    QCOMPARE(CentredPosition(owner, dialog, platform::Twips(dpi, dpi)), expected);
}

// --- Key dialog ------------------------------------------------------------------------

void WindowTest::keyDialogLooksAsDesigned() {
    frmPass dialog(window_->engine(), *window_);
    const platform::Twips twips(*window_);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Key"));
    // At 96 dpi this is 145 by 71 pixels.
    QCOMPARE(dialog.size(), twips.size(2175, 1065));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());  // not resizable
    const Qt::WindowFlags flags = dialog.windowFlags();
    // The title bar offers no way to close the dialog, which leaves the Save and Cancel buttons as
    // the visible ways out.
    QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint)));
    QVERIFY(!dialog.windowIcon().isNull());
    QCOMPARE(dialog.palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(dialog.Text1->geometry(), twips.rect(120, 120, 1935, 285));
    QCOMPARE(dialog.Command1->geometry(), twips.rect(240, 600, 735, 375));
    QCOMPARE(dialog.Command2->geometry(), twips.rect(1200, 600, 735, 375));
    QCOMPARE(dialog.Command1->text(), QStringLiteral("Save"));
    QCOMPARE(dialog.Command2->text(), QStringLiteral("Cancel"));
    for (QPushButton *button : {dialog.Command1, dialog.Command2}) {
        // A default button would be pressed by Enter, and Enter must not end this dialog; another
        // test presses the key itself.
        QVERIFY(!button->isDefault() && !button->autoDefault());
    }
    QCOMPARE(dialog.Text1->nextInFocusChain(), dialog.Command1);
    QCOMPARE(dialog.Command1->nextInFocusChain(), dialog.Command2);
    dialog.show();
    // QApplication::focusWidget() names a widget only while one of the program's windows is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(QApplication::focusWidget(), dialog.Text1);
}

void WindowTest::keyDialogFirstShowsTheDefaultPassphrase() {
    frmPass dialog(window_->engine(), *window_);
    // Nobody has changed the engine's passphrase yet, so the dialog shows the one the engine
    // starts with.
    QCOMPARE(dialog.Text1->text(), fromSetting(sealix::build::DefaultPassphrase));
    QCOMPARE(dialog.Text1->echoMode(), QLineEdit::Password);
}

void WindowTest::keyDialogTakesElevenCharactersMasked() {
    frmPass dialog(window_->engine(), *window_);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.Text1->clear();
    // Twelve letters are typed one by one and the last is dropped, leaving eleven.
    QTest::keyClicks(dialog.Text1, QStringLiteral("abcdefghijkl"));
    QCOMPARE(dialog.Text1->text(), QStringLiteral("abcdefghijk"));
    QVERIFY(!dialog.Text1->displayText().contains(u'a'));
    // The mask shows one sign per character, so the length of the passphrase can be seen but not
    // its letters.
    QCOMPARE(dialog.Text1->displayText().size(), 11);
    dialog.Command1->click();
    QCOMPARE(passphraseOf(window_->engine()), QStringLiteral("abcdefghijk"));
}

// Save stores the entry exactly as typed: outer spaces are kept, and even an empty entry is
// accepted here. Cancel leaves the engine's passphrase alone.
void WindowTest::keyDialogSaveAndCancel_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("passphrase");

    const QString initial = QStringLiteral("first key");
    QTest::newRow("Save a new one") << "  spaced " << true << "  spaced ";
    QTest::newRow("Save unchanged") << initial << true << initial;
    QTest::newRow("Cancel after editing") << "other" << false << initial;
    QTest::newRow("Save empty") << "" << true << "";
}

void WindowTest::keyDialogSaveAndCancel() {
    QFETCH(QString, typed);
    QFETCH(bool, save);
    QFETCH(QString, passphrase);
    window_->engine().txtPassword.SetText(u"first key");
    {
        // The dialog lives in a block of its own, so it is gone when the engine is read and the
        // result cannot come from its entry.
        frmPass dialog(window_->engine(), *window_);
        QCOMPARE(dialog.Text1->text(), QStringLiteral("first key"));
        dialog.Text1->setText(typed);
        (save ? dialog.Command1 : dialog.Command2)->click();
        QCOMPARE(dialog.result(), int(save ? QDialog::Accepted : QDialog::Rejected));
    }
    QCOMPARE(passphraseOf(window_->engine()), passphrase);
    // A new dialog starts from what the engine holds, not from what was last typed: after Cancel
    // it shows the first key again.
    frmPass again(window_->engine(), *window_);
    QCOMPARE(again.Text1->text(), passphrase);
}

void WindowTest::keyDialogIgnoresEnterAndEscape() {
    window_->engine().txtPassword.SetText(u"kept");
    frmPass dialog(window_->engine(), *window_);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.Text1->setText(QStringLiteral("typed"));
    // By default a QDialog is rejected by Escape, and Enter presses its default button. Here each
    // of these keys must leave the dialog open.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(dialog.Text1, key);
        QVERIFY(dialog.isVisible());
    }
    QCOMPARE(passphraseOf(window_->engine()), QStringLiteral("kept"));
    dialog.close();  // any other way out leaves the passphrase as it was
    QCOMPARE(passphraseOf(window_->engine()), QStringLiteral("kept"));
}

// Goes the whole way from the menu command to the stored passphrase, with the dialog running its
// own event loop as it does for a user.
void WindowTest::keyCommandRunsTheRealDialog() {
    window_->show();
    bool modal = false;
    // Registered before the command, because the command does not return until the dialog is
    // closed; the driver calls this handler from inside that wait.
    driver_->expect([&](QWidget *shown) {
        auto *dialog = qobject_cast<frmPass *>(shown);
        // If some other window came up, it is closed and `modal` stays false, so the test fails
        // below instead of hanging.
        if (!dialog) return reject(shown);
        modal = dialog->isModal();
        dialog->Text1->clear();
        QTest::keyClicks(dialog->Text1, QStringLiteral("new-key"));
        // Pressing Save ends the dialog, which lets mnPass_Click() return.
        QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    });
    window_->mnPass_Click();
    QVERIFY(modal);
    QCOMPARE(passphraseOf(window_->engine()), QStringLiteral("new-key"));
}

void WindowTest::emptyPassphraseFromKeyDialogIsRefusedOnSave() {
    {
        frmPass dialog(window_->engine(), *window_);
        dialog.Text1->clear();
        dialog.Command1->click();
    }
    window_->editor()->SetText(QStringLiteral("text"));
    // This message box has a single button, so the scripted answer has to be Ok; the fake reports
    // any other answer as having no button.
    dialogs_->answers.push_back(Answer::Ok);
    window_->mnuSave_Click();
    QCOMPARE(dialogs_->messages.size(), std::size_t{1});
    QCOMPARE(dialogs_->messages[0].text, QStringLiteral("No Password"));
    // The passphrase is checked before a path is asked for, so the user does not choose a file in
    // vain.
    QVERIFY(dialogs_->files.empty());
}

namespace {

// One key press to try; the name is the text shown when the check for it fails.
struct ClipboardKey {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// Every key that copies or cuts in a line edit on some platform's key bindings.
const ClipboardKey kClipboardKeys[] = {
    {"Ctrl+C", Qt::Key_C, Qt::ControlModifier},
    {"Ctrl+X", Qt::Key_X, Qt::ControlModifier},
    {"Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier},
    {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier},
};

// What each clipboard the platform has holds, so that a test sees the selection
// clipboard of X11 too where there is one.
QStringList clipboardContents() {
    QClipboard *clipboard = QGuiApplication::clipboard();
    QStringList held{clipboard->text(QClipboard::Clipboard)};
    // Asked only where it exists, so the list has one entry on most systems and two under X11.
    if (clipboard->supportsSelection()) held << clipboard->text(QClipboard::Selection);
    return held;
}

// Presses the left button inside the entry's selection and moves farther than a
// drag needs, as a person starting to drag the selection away would.
void tryToDrag(QLineEdit *entry) {
    const QPoint from = entry->rect().center();
    // Three times the distance Qt asks for before a press turns into a drag, so the move cannot be
    // taken for a shaky click.
    const QPoint to = from + QPoint(3 * QApplication::startDragDistance(), 0);
    QMouseEvent press(QEvent::MouseButtonPress, from, entry->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(entry, &press);
    // A move carries no button of its own but still reports the left one as held; without that it
    // would look like plain hovering. The events are sent directly, so any drag begins before
    // sendEvent() returns.
    QMouseEvent move(QEvent::MouseMove, to, entry->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(entry, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, entry->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(entry, &release);
}

}  // namespace

// The passphrase shown in the Key dialog must not leave it by the clipboard, by a
// drag or by a window title, whatever the user tries. A plain entry, given the same
// keys first, shows that the keys and the clipboard do reach the test.
void WindowTest::keyDialogLetsThePassphraseOutByNoWay() {
    const QString secret = QStringLiteral("s3cret-k3y");
    window_->engine().txtPassword.SetText(u"s3cret-k3y");
    window_->show();
    frmPass dialog(window_->engine(), *window_);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString before = QStringLiteral("what another program put there");

    QLineEdit plain(secret);
    // These two keys copy and leave the entry as it is. The other two would cut, and the plain
    // entry would then have nothing left for the next round.
    for (const ClipboardKey &press : {kClipboardKeys[0], kClipboardKeys[2]}) {
        clipboard->setText(before);
        plain.selectAll();
        QTest::keyClick(&plain, press.key, press.modifiers);
        QVERIFY2(clipboardContents().contains(secret), press.name);
    }

    QLineEdit *entry = dialog.Text1;
    QCOMPARE(entry->text(), secret);
    for (const ClipboardKey &press : kClipboardKeys) {
        // The clipboard, the text and the selection are restored for each key, so a result belongs
        // to that key alone even if an earlier one had changed them.
        clipboard->setText(before);
        entry->setText(secret);
        entry->selectAll();
        QTest::keyClick(entry, press.key, press.modifiers);
        // The contents are joined and searched as one text, so the passphrase is found even inside
        // something longer. For the plain entry above, one clipboard had to equal it exactly.
        QVERIFY2(!clipboardContents().join(u'\n').contains(secret), press.name);
    }

    // The context menu's Copy and Cut, even if they were triggered while disabled.
    entry->setText(secret);
    entry->selectAll();
    // The caller owns the menu that Qt creates here, so it is held in a unique_ptr.
    std::unique_ptr<QMenu> menu(entry->createStandardContextMenu());
    int clipboardActions = 0;
    for (QAction *action : menu->actions()) {
        // Qt names the actions by their captions only ("Cu&t\tCtrl+X").
        const QString caption = action->text().remove(u'&').section(u'\t', 0, 0);
        if (caption != QLatin1String("Copy") && caption != QLatin1String("Cut")) continue;
        ++clipboardActions;
        QVERIFY2(!action->isEnabled(), qPrintable(caption));
        clipboard->setText(before);
        entry->setText(secret);
        entry->selectAll();
        action->trigger();
        QVERIFY2(!clipboardContents().join(u'\n').contains(secret), qPrintable(caption));
    }
    // Shows that both actions were found. If their captions read differently, the loop would skip
    // them and check nothing.
    QCOMPARE(clipboardActions, 2);
    clipboard->setText(before);
    entry->selectAll();
    // Calls the slots directly, since program code could do so without any key or menu.
    entry->copy();
    entry->cut();
    QVERIFY(!clipboardContents().join(u'\n').contains(secret));

    // A drag would run its own event loop; should one start, it is ended at once so
    // that the test fails rather than waits.
    entry->setText(secret);
    entry->selectAll();
    QTimer::singleShot(0, entry, [] { QDrag::cancel(); });
    tryToDrag(entry);
    // Qt makes the widget a drag starts from the parent of its QDrag, so one created by the entry
    // would be found among its children.
    QVERIFY(entry->findChildren<QDrag *>().isEmpty());

    entry->setText(secret);
    dialog.Command1->click();
    // For all that, Save must still hand the real passphrase, not the masked one, to the engine.
    QCOMPARE(passphraseOf(window_->engine()), secret);
    QVERIFY(!dialog.windowTitle().contains(secret));
    QVERIFY(!window_->windowTitle().contains(secret));
    QVERIFY(!clipboardContents().join(u'\n').contains(secret));
    // This is the real clipboard of the session, not the fake, so nothing from the test is left on
    // it.
    clipboard->clear();
}

// --- About dialog ----------------------------------------------------------------------

void WindowTest::aboutBeepsThenShowsTheDialog() {
    window_->show();
    // Runs twice to show that About can be opened again and beeps each time, not just the first.
    for (int time = 1; time <= 2; ++time) {
        QStringList eventsWhenShown;
        QString title;
        driver_->expect([&](QWidget *shown) {
            // Copies the events while the dialog is up, which is what shows that the beep came
            // before it and not after it was closed.
            eventsWhenShown = shell_->events;
            title = shown->windowTitle();
            reject(shown);
        });
        window_->mnAbout_Click();
        QCOMPARE(title, QStringLiteral("Sealix"));
        // The shell's list goes on growing over both rounds, so one beep is expected in the first
        // and two in the second.
        QCOMPARE(eventsWhenShown, QStringList(time, QStringLiteral("beep")));
    }
}

void WindowTest::aboutDialogLooksAsDesigned() {
    frmAbout dialog(*shell_, *window_);
    const platform::Twips twips(*window_);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Sealix"));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.height(), twips.toPixelsY(1650));
    // The design width is a lower limit: the dialog may be wider, so that the two labels filled
    // from build settings fit. The height is fixed.
    QVERIFY(dialog.width() >= twips.toPixelsX(2955));
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(dialog.palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(dialog.Label1->text(),
             QStringLiteral(
                 "This is a small text editor for Windows . Stores text in encrypted form ."));
    QCOMPARE(dialog.Label1->geometry(), twips.rect(120, 120, 2655, 855));
    QVERIFY(dialog.Label1->wordWrap());
    QCOMPARE(dialog.Label2->text(), fromSetting(sealix::build::MakerName));
    QCOMPARE(dialog.Label2->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(dialog.Label2->font().pointSizeF(), 8.25);
    QVERIFY(dialog.Label2->font().bold());
    QCOMPARE(dialog.Label3->text(), fromSetting(sealix::build::MakerWebAddress));
    QCOMPARE(dialog.Label3->palette().color(QPalette::WindowText), QColor(0, 0, 192));
    // The casts bring both labels to the same pointer type, which the list in braces needs. These
    // two show build settings, whose length is not known to the design.
    for (QLabel *label : {dialog.Label2, static_cast<QLabel *>(dialog.Label3)}) {
        // Placed as designed, and wide enough that the setting is never cut off.
        QVERIFY(label->width() >= label->sizeHint().width());
        QVERIFY(dialog.rect().contains(label->geometry()));
    }
    // Only the corner is compared, because the width follows the text; the size of 1 by 1 merely
    // completes the rectangle.
    QCOMPARE(dialog.Label2->geometry().topLeft(), twips.rect(960, 720, 1, 1).topLeft());
    QCOMPARE(dialog.Label3->geometry().topLeft(), twips.rect(720, 1080, 1, 1).topLeft());
    // The hand shows over the link only.
    QCOMPARE(dialog.Label3->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(dialog.cursor().shape(), Qt::ArrowCursor);
    // The attribute is set on a widget that was given a cursor of its own. Without it the label
    // takes the dialog's arrow.
    QVERIFY(!dialog.Label1->testAttribute(Qt::WA_SetCursor));
    QVERIFY(!dialog.Label2->testAttribute(Qt::WA_SetCursor));
}

void WindowTest::aboutLinkOpensTheAddressEachClick() {
    frmAbout dialog(*shell_, *window_);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.Label3, Qt::LeftButton);
    QTest::mouseClick(dialog.Label3, Qt::LeftButton);
    // A click beside the link must open nothing: three clicks, yet only two addresses are expected
    // below.
    QTest::mouseClick(dialog.Label2, Qt::LeftButton);
    const QString address = fromSetting(sealix::build::MakerWebAddress);
    QCOMPARE(shell_->events, QStringList({address, address}));
    // Following the link does not close the dialog.
    QVERIFY(dialog.isVisible());
}

// Accepted are addresses with a web scheme, in any letter case, and a host. Other schemes, bare
// paths, a scheme with nothing after it and the empty text are refused.
void WindowTest::onlyWebAddressesAreOpened_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://sealix.example.org" << true;
    QTest::newRow("http, path") << "http://example.org/about?x=1" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://example.org" << true;
    QTest::newRow("local file") << "file:///etc/passwd" << false;
    QTest::newRow("a program") << "/usr/bin/xterm" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("mail") << "mailto:ann@example.org" << false;
    QTest::newRow("no host") << "https://" << false;
    QTest::newRow("empty") << "" << false;
}

void WindowTest::onlyWebAddressesAreOpened() {
    QFETCH(QString, address);
    QFETCH(bool, opened);
    QCOMPARE(platform::Shell::IsWebAddress(address), opened);
}

// --- pictures ---------------------------------------------------------------------------

// Pictures of the three windows in the build folder, for anyone to look at.
void WindowTest::windowsAreGrabbedForPeopleToSee() {
    const QString folder = QStringLiteral(SEALIX_SCREENSHOTS);
    // mkpath() also succeeds when the folder is already there, so the test can be run again in the
    // same build folder.
    QVERIFY(QDir().mkpath(folder));
    window_->editor()->SetText(QStringLiteral("Dear Ann,\nthe keys are under the mat.\n"));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // grab() draws the widget itself into a picture, so other windows lying over it do not matter.
    // save() returns false if the file cannot be written, which fails the test.
    QVERIFY(window_->grab().save(folder + QStringLiteral("/main-window.png")));
    frmPass key(window_->engine(), *window_);
    key.show();
    QVERIFY(QTest::qWaitForWindowExposed(&key));
    QVERIFY(key.grab().save(folder + QStringLiteral("/key-dialog.png")));
    frmAbout about(*shell_, *window_);
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QVERIFY(about.grab().save(folder + QStringLiteral("/about-dialog.png")));
}

// Supplies main() with a QApplication, which the widgets need. The include below brings in the
// code moc generates for the Q_OBJECT class defined in this source file.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
