#include "frm1.h"

#include <QCloseEvent>
#include <QDir>
#include <QMenuBar>

#include "codepage.h"

namespace {

const QString kFilter = QStringLiteral("Sealix Files (*.sx1)|*.sx1");
const QString kAppTitle = QString::fromLatin1(sealix::kAppTitle);

std::u16string ToU16(const QString &text) {
    return {reinterpret_cast<const char16_t *>(text.utf16()),
            static_cast<std::size_t>(text.size())};
}

QString FromU16(const std::u16string &text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

frm1::frm1(platform::Dialogs &dialogs, platform::FileSystem &files, QWidget *parent)
    : QMainWindow(parent),
      dialogs_(dialogs),
      files_(files),
      engineMessages_(dialogs),
      txtNew(new platform::RichTextBox(this)),
      CommonDialog1(dialogs) {
    setWindowTitle(QStringLiteral("Sealix  1.0"));
    setCentralWidget(txtNew);
    createMenus();
    resize(650, 456 + menuBar()->sizeHint().height());
}

frm1::~frm1() = default;

sealix::rij &frm1::engine() {
    if (!rij_) rij_ = std::make_unique<sealix::rij>(engineMessages_);
    return *rij_;
}

void frm1::createMenus() {
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    struct Item {
        const char *caption;
        QKeySequence shortcut;
        void (frm1::*slot)();
    };
    const Item items[] = {
        {"Save", QKeySequence(Qt::CTRL | Qt::Key_S), &frm1::mnuSave_Click},
        {"Save As", QKeySequence(), &frm1::mnSaveAs_Click},
        {"Open", QKeySequence(Qt::CTRL | Qt::Key_O), &frm1::mnuOpen_Click},
    };
    for (const Item &item : items) {
        QAction *action = file->addAction(QString::fromLatin1(item.caption));
        action->setShortcut(item.shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, item.slot);
    }
}

void frm1::mnuSave_Click() {
    const QString text = txtNew->Text();
    if (storeDocument(false)) SavedText = text;
}

void frm1::mnSaveAs_Click() {
    const QString text = txtNew->Text();
    if (storeDocument(true)) SavedText = text;
}

bool frm1::SaveMe() {
    return storeDocument(false);
}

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
    sealix::SecureWipe(text.data(), text.size() * sizeof(char16_t));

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

// `line` holds the document's code-page bytes; its layers go to the file as they are made.
bool frm1::writeDocument(const QString &path, const std::string &line) {
    QString reason;
    const auto produce = [&](const platform::FileSystem::Put &put) {
        return sealix::WriteDocument(engine(), line, put);
    };
    if (files_.write(path, produce, reason)) return true;
    showFileError(QStringLiteral("Cannot save the document to"), path, reason);
    return false;
}

void frm1::mnuOpen_Click() {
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
    sealix::DocumentReader reader(rij, /*keepField=*/true);
    QString reason;
    if (!files_.read(
            path, [&reader](std::string_view piece) { reader.Feed(piece); }, reason)) {
        showFileError(QStringLiteral("Cannot open"), path, reason);
        return;
    }
    sealix::DocumentReader::Result result = reader.Finish();
    if (result.error != sealix::DocumentError::None) {
        showDocumentError(result.error, path);
        return;
    }
    txtNew->SetText(FromU16(result.text));
    sealix::SecureWipe(result.text.data(), result.text.size() * sizeof(char16_t));
    SavedText = txtNew->Text();
    FileText = QByteArray(result.field.data(), static_cast<qsizetype>(result.field.size()));
    CommonDialog1.FileName = path;
}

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

void frm1::showFileError(const QString &what, const QString &path, const QString &reason) {
    platform::MessageRequest box;
    box.text = what + u' ' + QDir::toNativeSeparators(path) + QStringLiteral(":\n") + reason;
    box.title = kAppTitle;
    box.icon = platform::Icon::Error;
    dialogs_.message(box);
}

void frm1::closeEvent(QCloseEvent *event) {
    if (txtNew->Text() != SavedText) {
        platform::MessageRequest question;
        question.text = QStringLiteral("Save Changes ?");
        question.title = kAppTitle;
        question.buttons = platform::Buttons::YesNo;
        question.defaultButton = platform::Answer::Yes;
        if (dialogs_.message(question) == platform::Answer::Yes && !SaveMe()) {
            event->ignore();  // the document was not written: keep it on screen
            return;
        }
    }
    event->accept();
}
