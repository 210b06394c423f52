#pragma once
// The main window: one document, its state, and the commands that store it.

#include <QByteArray>
#include <QMainWindow>
#include <QString>
#include <memory>
#include <string>

#include "commondialog.h"
#include "dialogs.h"
#include "document.h"
#include "enginemessages.h"
#include "files.h"
#include "richtextbox.h"
#include "rij.h"

class QCloseEvent;

class frm1 : public QMainWindow {
    Q_OBJECT
public:
    frm1(platform::Dialogs &dialogs, platform::FileSystem &files, QWidget *parent = nullptr);
    ~frm1() override;

    // Stores the document as Save does, without touching SavedText; the close flow
    // calls it after "Save Changes ?" was answered Yes. True when the file was written.
    bool SaveMe();

    // What the rest of the window and the tests look at.
    platform::RichTextBox *editor() const { return txtNew; }
    const QString &savedText() const { return SavedText; }
    const QByteArray &fileText() const { return FileText; }
    platform::CommonDialog &commonDialog() { return CommonDialog1; }
    sealix::rij &engine();  // created on first use

public slots:
    void mnuSave_Click();
    void mnSaveAs_Click();
    void mnuOpen_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenus();
    bool storeDocument(bool chooseFile);  // false after at most one message
    bool writeDocument(const QString &path, const std::string &line);
    void showDocumentError(sealix::DocumentError error, const QString &path);
    void showFileError(const QString &what, const QString &path, const QString &reason);

    platform::Dialogs &dialogs_;
    platform::FileSystem &files_;
    EngineMessages engineMessages_;
    std::unique_ptr<sealix::rij> rij_;

    platform::RichTextBox *txtNew;
    platform::CommonDialog CommonDialog1;
    QString SavedText;    // the editor text as last opened or stored
    QByteArray FileText;  // the last field read from a document file
};
