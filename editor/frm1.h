#pragma once
// The main window: one document, its state, and every command of the menu bar.

#include <QMainWindow>
#include <QString>
#include <memory>
#include <string>

#include "clipboard.h"
#include "commondialog.h"
#include "dialogs.h"
#include "document.h"
#include "enginemessages.h"
#include "files.h"
#include "printer.h"
#include "richtextbox.h"
#include "rij.h"
#include "shell.h"

class QCloseEvent;
class QSessionManager;

class frm1 : public QMainWindow {
    Q_OBJECT
public:
    // The rest of the desktop the window speaks to; what is left null is the
    // desktop's own (Qt's clipboard, printer and shell).
    struct Desktop {
        platform::Clipboard *clipboard = nullptr;
        platform::Printer *printer = nullptr;
        platform::Shell *shell = nullptr;
    };

    // Runs Load: the window starts with an empty, unchanged document, sized and
    // centred on the screen, not yet shown.
    frm1(platform::Dialogs &dialogs, platform::FileSystem &files, QWidget *parent = nullptr);
    frm1(platform::Dialogs &dialogs, platform::FileSystem &files, const Desktop &desktop,
         QWidget *parent = nullptr);
    ~frm1() override;

    // Stores the document as Save does, without touching SavedText; the close flow
    // calls it after "Save Changes ?" was answered Yes. True when the file was written.
    bool SaveMe();

    // The header line and text that Print sends for a document of `fileName`.
    static QString DocumentName(const QString &fileName);
    static QString PrintText(const QString &fileName, const QString &text);

    // What the rest of the window and the tests look at.
    platform::RichTextBox *editor() const { return txtNew; }
    const QString &savedText() const { return SavedText; }
    const std::string &fileText() const { return FileText; }
    platform::CommonDialog &commonDialog() { return CommonDialog1; }
    sealix::rij &engine();  // created on first use

public slots:
    void mnuNewFile_Click();
    void mnuSave_Click();
    void mnSaveAs_Click();
    void mnuOpen_Click();
    void mnPrint_Click();
    void mnuExit_Click();
    void mnCut_Click();
    void mnCopy_Click();
    void mnPaste_Click();
    void mnDel_Click();
    void mFont_Click();
    void mnPass_Click();
    void mnAbout_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void createMenus();
    void Form_Resize();
    bool mayClose();  // the close flow; false keeps the window open
    void commitData(QSessionManager &manager);
    platform::Answer ask(const QString &text, const QString &title);
    bool saveDocument(bool chooseFile);   // Save and Save As: SavedText follows a write
    bool storeDocument(bool chooseFile);  // false after at most one message
    // `bytes`: the text's code-page bytes; its layers go to the file as they are made.
    bool writeDocument(const QString &path, const std::string &bytes);
    void showDocumentError(sealix::DocumentError error, const QString &path);
    void showFileError(const QString &what, const QString &path, const QString &reason);

    platform::Dialogs &dialogs_;
    platform::FileSystem &files_;
    std::unique_ptr<platform::Clipboard> ownClipboard_;
    std::unique_ptr<platform::Printer> ownPrinter_;
    std::unique_ptr<platform::Shell> ownShell_;
    platform::Clipboard &clipboard_;
    platform::Printer &printer_;
    platform::Shell &shell_;
    EngineMessages engineMessages_;
    std::unique_ptr<sealix::rij> rij_;

    platform::RichTextBox *txtNew;
    platform::CommonDialog CommonDialog1;
    QString SavedText;      // the editor text as last opened or stored
    std::string FileText;   // the last field read from a document file
    QString declinedText_;  // the text the user chose not to save when asked on closing
};
