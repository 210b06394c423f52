/*
 * Runs the main window of a text editor whose documents are stored encrypted. The editor's text is
 * compared with SavedText to tell whether there are changes, so a successful open or save has to
 * refresh that field. Saving passes from the menu commands or the close flow through storeDocument
 * to writeDocument, and both saving and opening need a password in the engine.
 * CommonDialog1.FileName doubles as the current document's path, so a failed write or read must
 * leave the earlier path in it.
 */
#include "frm1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QSessionManager>
#include <algorithm>

#include "build_settings.h"
#include "busycursor.h"
#include "codepage.h"
#include "frmabout.h"
#include "frmpass.h"
#include "look.h"
#include "programicon.h"
#include "twips.h"

namespace {

const QString kFilter = QStringLiteral("Sealix Files (*.sx1)|*.sx1");
const QString kAppTitle = QString::fromLatin1(sealix::kAppTitle);
const QString kYesOrNo = QStringLiteral("Yes or No");

// QString already holds UTF-16 units, so the cast only changes the pointer's type. Passing the
// length keeps text that contains a null character whole.
std::u16string ToU16(const QString &text) {
    return {reinterpret_cast<const char16_t *>(text.utf16()),
            static_cast<std::size_t>(text.size())};
}

QString FromU16(const std::u16string &text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Returns the caller's object if there is one; otherwise it makes an Own and parks it in the
// unique_ptr, which keeps the returned reference valid. The constructor binds its references this
// way, so each own pointer must be declared in the class before the reference that uses it,
// because members are initialised in declaration order.
template <typename Own, typename Interface>
Interface &givenOrOwn(Interface *given, std::unique_ptr<Interface> &own) {
    if (given) return *given;
    own = std::make_unique<Own>();
    return *own;
}

}  // namespace

frm1::frm1(platform::Dialogs &dialogs, platform::FileSystem &files, QWidget *parent)
    : frm1(dialogs, files, Desktop{}, parent) {}

frm1::frm1(platform::Dialogs &dialogs, platform::FileSystem &files, const Desktop &desktop,
           QWidget *parent)
    : QMainWindow(parent),
      dialogs_(dialogs),
      files_(files),
      clipboard_(givenOrOwn<platform::QtClipboard>(desktop.clipboard, ownClipboard_)),
      printer_(givenOrOwn<platform::QtPrinter>(desktop.printer, ownPrinter_)),
      shell_(givenOrOwn<platform::QtShell>(desktop.shell, ownShell_)),
      engineMessages_(dialogs),
      txtNew(new platform::RichTextBox),
      CommonDialog1(dialogs) {
    setWindowTitle(QStringLiteral("Sealix  ") + QString::fromLatin1(sealix::build::Version));
    setWindowIcon(ProgramIcon());

    // The editor is placed by the resize rule, not by a layout.
    auto *client = new QWidget(this);
    setCentralWidget(client);
    // From here Qt's parent chain owns the editor and deletes it with the window, so txtNew can
    // stay a plain pointer.
    txtNew->setParent(client);
    txtNew->move(0, 0);
    txtNew->setFont(BoldSansSerif());
    const platform::Twips twips(*this);
    // A twip is 1/1440 inch, so at 96 dots per inch 15 twips make one pixel and this size comes to
    // 649 by 425 pixels.
    txtNew->resize(twips.size(9735, 6375));
    createMenus();

    // Load
    SavedText.clear();
    const QSize clientArea = twips.size(9750, 6840);
    // A main window's size includes its menu bar, so the bar's height is added to keep the full
    // client area below it. The menus must exist by now, or the size hint would not reflect them.
    resize(clientArea.width(), clientArea.height() + menuBar()->sizeHint().height());
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect placed(QPoint(), size());
        placed.moveCenter(screen->availableGeometry().center());
        move(placed.topLeft());
    }
    // Naming this window as the receiver makes Qt drop the connection when the window is
    // destroyed.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &frm1::commitData);
}

frm1::~frm1() = default;

// The key dialog, saving and opening share this one instance, so the password they depend on sits
// in a single place. The engine is given engineMessages_, which is declared before rij_ and
// therefore destroyed after it.
sealix::rij &frm1::engine() {
    if (!rij_) rij_ = std::make_unique<sealix::rij>(engineMessages_);
    return *rij_;
}

// Fills each menu by scanning the item table for the rows that name it, so the order of the rows
// is the order on screen. A row whose menu name matches no entry in the menu list would never
// appear.
void frm1::createMenus() {
    struct Item {
        const char *menu;  // the object name of the menu it stands in
        const char *name;
        const char *caption;  // null for a separator
        QKeySequence shortcut;
        void (frm1::*command)();
    };
    const std::pair<const char *, const char *> menus[] = {
        {"mnuFile", "&File"}, {"mnEdit", "Edit"}, {"mnFrmat", "Format"}, {"mnMore", "More"}};
    auto withCtrl = [](Qt::Key key) { return QKeySequence(Qt::CTRL | key); };
    const Item items[] = {
        {"mnuFile", "mnuNewFile", "New", withCtrl(Qt::Key_N), &frm1::mnuNewFile_Click},
        {"mnuFile", "mnuSave", "Save", withCtrl(Qt::Key_S), &frm1::mnuSave_Click},
        {"mnuFile", "mnSaveAs", "Save As", {}, &frm1::mnSaveAs_Click},
        {"mnuFile", "mnuOpen", "Open", withCtrl(Qt::Key_O), &frm1::mnuOpen_Click},
        {"mnuFile", "mnNwline1", nullptr, {}, nullptr},
        {"mnuFile", "mnPrint", "Print", withCtrl(Qt::Key_P), &frm1::mnPrint_Click},
        {"mnuFile", "mnnwline2", nullptr, {}, nullptr},
        {"mnuFile", "mnuExit", "Exit", {}, &frm1::mnuExit_Click},
        {"mnEdit", "mnCut", "Cut", withCtrl(Qt::Key_X), &frm1::mnCut_Click},
        {"mnEdit", "mnCopy", "Copy", withCtrl(Qt::Key_C), &frm1::mnCopy_Click},
        {"mnEdit", "mnPaste", "Paste", withCtrl(Qt::Key_V), &frm1::mnPaste_Click},
        {"mnEdit", "mnDel", "Delete", {}, &frm1::mnDel_Click},
        {"mnFrmat", "mFont", "Font", {}, &frm1::mFont_Click},
        {"mnMore", "mnPass", "Key", withCtrl(Qt::Key_K), &frm1::mnPass_Click},
        {"mnMore", "mnAbout", "About", {}, &frm1::mnAbout_Click},
    };

    QList<QKeySequence> shortcuts;
    for (const auto &[menuName, menuCaption] : menus) {
        QMenu *menu = menuBar()->addMenu(QString::fromLatin1(menuCaption));
        menu->setObjectName(QString::fromLatin1(menuName));
        for (const Item &item : items) {
            if (qstrcmp(item.menu, menuName) != 0) continue;
            QAction *action = item.caption ? menu->addAction(QString::fromLatin1(item.caption))
                                           : menu->addSeparator();
            action->setObjectName(QString::fromLatin1(item.name));
            // Separators have no command, so they get neither a shortcut nor a connection.
            if (!item.command) continue;
            action->setShortcut(item.shortcut);
            action->setShortcutContext(Qt::WindowShortcut);
            connect(action, &QAction::triggered, this, item.command);
            if (!item.shortcut.isEmpty()) shortcuts << item.shortcut;
        }
    }
    // The editor receives all eight menu shortcuts, among them keys that a text widget usually
    // handles itself, such as Ctrl+C and Ctrl+V.
    txtNew->ReserveShortcuts(shortcuts);
}

// Yes is the default button, so Enter agrees. The callers test for Yes alone, which makes any
// other answer count as No.
platform::Answer frm1::ask(const QString &text, const QString &title) {
    platform::MessageRequest question;
    question.text = text;
    question.title = title;
    question.buttons = platform::Buttons::YesNo;
    question.defaultButton = platform::Answer::Yes;
    return dialogs_.message(question);
}

// --- the window -------------------------------------------------------------

void frm1::Form_Resize() {
    // A minimized window has no useful frame size to derive the editor's size from; changeEvent
    // runs this again when the window state changes.
    if (isMinimized()) return;
    const platform::Twips twips(*this);
    const QRect outer = frameGeometry();
    // The allowances come off the outer frame, title bar and borders included, not off the client
    // area. At 15 twips to the pixel, a frame 800 pixels wide is 12000 twips, which leaves 11745
    // twips, or 783 pixels, for the editor.
    txtNew->SetWidth(twips.fromPixelsX(outer.width()) - 255);
    txtNew->SetHeight(twips.fromPixelsY(outer.height()) - 855);
}

void frm1::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frm1::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    // Restoring a minimized window may bring no resize of its own.
    if (event->type() == QEvent::WindowStateChange) Form_Resize();
}

bool frm1::mayClose() {
    const QString text = txtNew->Text();
    // A session's end may close the window again after the question was answered.
    if (text == SavedText || text == declinedText_) return true;
    if (ask(QStringLiteral("Save Changes ?"), kAppTitle) != platform::Answer::Yes) {
        // The text itself is remembered rather than a flag, so changing it to something else
        // afterwards can bring the question back.
        declinedText_ = text;
        return true;
    }
    if (!SaveMe()) return false;  // not written: keep the document on screen
    // SaveMe leaves SavedText alone, so the close flow records the stored text itself.
    SavedText = text;
    return true;
}

void frm1::closeEvent(QCloseEvent *event) {
    if (mayClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void frm1::commitData(QSessionManager &manager) {
    // The session is ending: the same question as any other close, where the
    // session manager lets us ask; a document that could not be written stops
    // the log-off rather than being lost.
    if (txtNew->Text() == SavedText) return;
    // Without leave to ask the user, unsaved text stops the log-off straight away and no question
    // is shown.
    if (!manager.allowsInteraction()) {
        manager.cancel();
        return;
    }
    const bool closing = mayClose();
    // Gives back the right to interact that allowsInteraction() granted, so that other programs
    // can put their own questions to the user.
    manager.release();
    if (!closing) manager.cancel();
}

void frm1::mnuNewFile_Click() {
    if (ask(QStringLiteral("New file ? "), kYesOrNo) == platform::Answer::Yes)
        txtNew->SetText(QString());
}

// close() leads on to closeEvent, so a changed document can bring the save question after this
// one.
void frm1::mnuExit_Click() {
    if (ask(QStringLiteral("Are you sure"), kYesOrNo) == platform::Answer::Yes) close();
}

// --- storage ----------------------------------------------------------------

void frm1::mnuSave_Click() {
    saveDocument(false);
}

void frm1::mnSaveAs_Click() {
    saveDocument(true);
}

// The text is taken before storing and becomes SavedText only after a successful write. It is the
// editor's text, not the stored bytes, so characters written as "?" do not make the document look
// changed afterwards.
bool frm1::saveDocument(bool chooseFile) {
    const QString text = txtNew->Text();
    if (!storeDocument(chooseFile)) return false;
    SavedText = text;
    return true;
}

// Passing false reuses the current file, so the Save dialog appears only for a document that has
// none yet.
bool frm1::SaveMe() {
    return storeDocument(false);
}

// The password and the characters are checked before the Save dialog opens, so nobody picks a file
// name for a document that will not be written. A cancelled dialog and a failed write both return
// false.
bool frm1::storeDocument(bool chooseFile) {
    std::u16string text = ToU16(txtNew->Text());
    sealix::rij &rij = engine();
    if (rij.txtPassword.Text().empty()) {
        rij.ShowMessage(sealix::kNoPassword);
        return false;
    }
    if (!sealix::IsAnsiRepresentable(text)) {
        platform::MessageRequest question;
        question.text = QStringLiteral(
            "The text holds characters that a Sealix file cannot store.\n"
            "Store each of them as \"?\" ?");
        question.title = kAppTitle;
        question.buttons = platform::Buttons::YesNo;
        question.icon = platform::Icon::Warning;
        question.defaultButton = platform::Answer::No;  // Enter must not drop characters
        if (dialogs_.message(question) != platform::Answer::Yes) return false;
    }
    // The layers are made while the file is written, once the dialog has named it.
    const sealix::DocumentBytes document(text);
    // Bytes() is read only after this wipe, so the conversion must be complete by now. The size is
    // in bytes, not characters: 1000 UTF-16 units are 2000 bytes.
    sealix::SecureWipe(text.data(), text.size() * sizeof(char16_t));

    // The Save dialog puts the chosen path into FileName. Keeping the old one lets a failed write
    // restore it, so the next Save goes to the earlier file, or asks again if there was none.
    const QString previous = CommonDialog1.FileName;
    if (chooseFile || previous.isEmpty()) {
        CommonDialog1.Filter = kFilter;
        if (!CommonDialog1.ShowSave()) return false;
    }
    if (!writeDocument(CommonDialog1.FileName, document.Bytes())) {
        CommonDialog1.FileName = previous;  // the document has no new file after all
        return false;
    }
    return true;
}

// The file layer gets a producer instead of finished contents: it supplies `put`, and
// WriteDocument sends its output through that. The producer captures by reference, which is sound
// because `bytes` and `reason` outlive the write call.
bool frm1::writeDocument(const QString &path, const std::string &bytes) {
    QString reason;
    const auto produce = [&](const platform::FileSystem::Put &put) {
        return sealix::WriteDocument(engine(), bytes, put);
    };
    bool written = false;
    {
        // The inner block ends the busy cursor before showFileError can open its message box.
        platform::BusyCursor busy;
        written = files_.write(path, produce, reason);
    }
    if (written) return true;
    showFileError(QStringLiteral("Cannot save the document to"), path, reason);
    return false;
}

void frm1::mnuOpen_Click() {
    // Opening replaces the document: a changed one is offered for saving first,
    // and the Open dialog comes only once it is safe.
    if (txtNew->Text() != SavedText &&
        ask(QStringLiteral("Save Changes ?"), kAppTitle) == platform::Answer::Yes &&
        !saveDocument(false)) {
        // Only a Yes whose save did not succeed ends the command here. A No goes on to the Open
        // dialog, and the unsaved text is replaced once a document has been read.
        return;
    }

    const QString previous = CommonDialog1.FileName;
    CommonDialog1.Filter = kFilter;
    if (!CommonDialog1.ShowOpen()) return;
    const QString path = CommonDialog1.FileName;
    CommonDialog1.FileName = previous;  // until the document has really been read

    sealix::rij &rij = engine();
    if (rij.txtPassword.Text().empty()) {
        rij.ShowMessage(sealix::kNoPassword);
        return;
    }
    // With keepField set, the result also carries the field read from the file, which is moved
    // into FileText at the end.
    sealix::DocumentReader reader(rij, /*keepField=*/true);
    QString reason;
    bool read = false;
    sealix::DocumentReader::Result result;
    {
        platform::BusyCursor busy;
        read = files_.read(
            path, [&reader](std::string_view piece) { reader.Feed(piece); }, reason);
        // Finish runs only after the whole file has been fed in. Trouble with reading the file
        // therefore shows in `read`, and trouble with its contents in result.error; either one
        // returns before the editor's text is touched.
        if (read) result = reader.Finish();
    }
    if (!read) {
        showFileError(QStringLiteral("Cannot open"), path, reason);
        return;
    }
    if (result.error != sealix::DocumentError::None) {
        showDocumentError(result.error, path);
        return;
    }
    txtNew->SetText(FromU16(result.text));
    // FromU16 made a copy for the editor, so the decrypted buffer can be cleared now without
    // affecting what is shown.
    sealix::SecureWipe(result.text.data(), result.text.size() * sizeof(char16_t));
    // Read back from the editor rather than taken from the result, so that any adjustment the
    // control makes to its text does not count as a change.
    SavedText = txtNew->Text();
    FileText = std::move(result.field);  // the line can be hundreds of megabytes: no copy
    CommonDialog1.FileName = path;
}

// Messages about the password, the hex text or the key go through the engine's message box, while
// a damaged or foreign file is reported with its path. An error value added later needs a case
// here, or the failure would pass without a message.
void frm1::showDocumentError(sealix::DocumentError error, const QString &path) {
    using sealix::DocumentError;
    switch (error) {
        case DocumentError::None:
            return;
        case DocumentError::NoPassword:
        case DocumentError::NotHex:
            engineMessages_.Show(
                {sealix::DocumentErrorText(error), sealix::kAppTitle, sealix::MessageIcon::None});
            return;
        case DocumentError::WrongKey:
            engineMessages_.Show(
                {sealix::DocumentErrorText(error), sealix::kAppTitle, sealix::MessageIcon::Error});
            return;
        case DocumentError::Damaged:
        case DocumentError::NotADocument:
            showFileError(QStringLiteral("Cannot open"), path,
                          QString::fromLatin1(sealix::DocumentErrorText(error)));
            return;
    }
}

// The box reads, for example, "Cannot open", the path and a colon, with the reason on the next
// line. Separators are turned into the platform's own, which matters on Windows because Qt paths
// use "/".
void frm1::showFileError(const QString &what, const QString &path, const QString &reason) {
    platform::MessageRequest box;
    box.text = what + u' ' + QDir::toNativeSeparators(path) + QStringLiteral(":\n") + reason;
    box.title = kAppTitle;
    box.icon = platform::Icon::Error;
    dialogs_.message(box);
}

// --- printing ---------------------------------------------------------------

QString frm1::DocumentName(const QString &fileName) {
    // The file dialogs give full paths; "\" ends a folder on Windows, "/" here.
    const qsizetype slash = std::max(fileName.lastIndexOf(u'\\'), fileName.lastIndexOf(u'/'));
    // Without a separator lastIndexOf gives -1, so mid(0) keeps the whole name. In
    // "/home/me/notes.sx1" the last slash is at 8, and mid(9) gives "notes.sx1".
    QString base = fileName.mid(slash + 1);
    if (!base.contains(u'.')) return QString();
    // Removes every ".sx1" in the name and matches case exactly: "notes.sx1" becomes "notes",
    // while "notes.SX1" and "notes.txt" stay as they are.
    return base.remove(QStringLiteral(".sx1"), Qt::CaseSensitive);
}

// Puts an empty line above the header and another between it and the text. A document without a
// file is headed "Untitled".
QString frm1::PrintText(const QString &fileName, const QString &text) {
    const QString header =
        QStringLiteral("         Sealix : ") +
        (fileName.isEmpty() ? QStringLiteral("Untitled") : DocumentName(fileName));
    return QStringLiteral("\r\n") + header + QStringLiteral("\r\n\r\n") + text;
}

void frm1::mnPrint_Click() {
    const QString text = PrintText(CommonDialog1.FileName, txtNew->Text());
    // Makes a cancelled printer dialog throw, which the catch below turns into a quiet return.
    CommonDialog1.CancelError = true;
    // From the dialog on, any failure, Cancel included, ends the command silently.
    try {
        CommonDialog1.ShowPrinter(printer_.device());
        const auto copies = static_cast<qint16>(CommonDialog1.Copies);
        // A count of zero or less prints nothing. The counter is an int, so it can step past
        // 32767, the largest qint16, and end the loop.
        for (int copy = 1; copy <= copies; ++copy) {
            printer_.Print(text);
            // Each copy is ended separately, and the first one that fails drops those still to
            // come.
            if (!printer_.EndDoc()) return;
        }
    } catch (const std::exception &) {
    }
}

// --- editing ----------------------------------------------------------------

void frm1::mnCopy_Click() {
    clipboard_.Clear();
    clipboard_.SetText(txtNew->SelText());
}

// The copy has to come first, because the next step replaces the selection with nothing.
void frm1::mnCut_Click() {
    mnCopy_Click();
    txtNew->SetSelText(QString());
}

void frm1::mnPaste_Click() {
    // The clipboard's plain text takes the selection's place, in the selection's
    // own format, as Ctrl+V does in any editor.
    txtNew->SetSelText(clipboard_.GetText());
}

void frm1::mnDel_Click() {
    txtNew->SetSelText(QString());
}

void frm1::mFont_Click() {
    // Each step that fails is skipped and the next one runs; a cancelled dialog
    // still applies the values the dialog holds.
    CommonDialog1.Flags = platform::FontRequest::ScreenFonts | platform::FontRequest::PrinterFonts |
                          platform::FontRequest::Effects;
    CommonDialog1.DialogTitle = QStringLiteral("FONT SELECTION");
    // mnPrint_Click turns on CancelError in this same dialog object, so Cancel may throw here too;
    // swallowing the exception lets the steps below run.
    try {
        CommonDialog1.ShowFont();
    } catch (const std::exception &) {
    }
    txtNew->SetSelFontName(CommonDialog1.FontName);
    txtNew->SetSelFontSize(CommonDialog1.FontSize);
    txtNew->SetSelBold(CommonDialog1.FontBold);
    txtNew->SetSelItalic(CommonDialog1.FontItalic);
    txtNew->SetSelColor(CommonDialog1.Color);
    txtNew->SetSelUnderline(CommonDialog1.FontUnderline);
    txtNew->SetSelStrikeThru(CommonDialog1.FontStrikethru);
    txtNew->SetFontName(CommonDialog1.FontName);
}

// --- dialogs ----------------------------------------------------------------

void frm1::mnPass_Click() {
    // engine() makes the engine if no earlier command has, so a key can be entered before anything
    // is opened or saved. exec() returns only when the dialog is closed.
    frmPass dialog(engine(), *this);
    dialog.exec();
}

void frm1::mnAbout_Click() {
    shell_.Beep();
    frmAbout dialog(shell_, *this);
    dialog.exec();
}
