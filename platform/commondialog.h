#pragma once
// One object for the window's Open, Save, Font and Print dialogs, holding its values
// from one use to the next, as the editor's commands expect of it.

#include <QString>
#include <QtGlobal>
#include <stdexcept>

#include "dialogs.h"

class QPrinter;

namespace platform {

// Raised by ShowFont and ShowPrinter on Cancel while CancelError is set.
class CommonDialogError : public std::runtime_error {
public:
    static constexpr int kCancel = 32755;
    CommonDialogError() : std::runtime_error("Cancel was selected.") {}
    int Number() const { return kCancel; }
};

class CommonDialog {
public:
    explicit CommonDialog(Dialogs &dialogs) : dialogs_(dialogs) {}

    QString FileName;  // the full path of the last confirmed file dialog; empty at start
    QString Filter;    // "Description|pattern|Description|pattern..."

    // The font dialog's values: what it opens with, and the choice once confirmed.
    // Before any choice they are the dialog's own defaults, which name no font and
    // no size.
    QString FontName;
    float FontSize = 0;
    bool FontBold = false;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikethru = false;
    quint32 Color = 0;  // red in the lowest byte

    int Flags = 0;        // of the font dialog
    QString DialogTitle;  // of the font dialog
    bool CancelError = false;
    int Copies = 1;  // chosen in the last confirmed print dialog

    // Modal; a confirmed dialog sets FileName and returns true, a cancelled one
    // leaves it and returns false. Cancelling a file dialog is never an error,
    // whatever CancelError holds.
    bool ShowOpen() { return show(FileRequest::Mode::Open); }
    bool ShowSave() { return show(FileRequest::Mode::Save); }

    // Modal. Confirmed: the font values take the choice. Cancelled: they keep theirs,
    // and CommonDialogError is raised if CancelError is set.
    void ShowFont();
    // Modal; the settings picked go to `printer`, the copies to Copies. Cancelled:
    // CommonDialogError if CancelError is set, otherwise Copies is left as it was.
    void ShowPrinter(QPrinter *printer);

    // "Text (*.txt)|*.txt|All|*.*" -> "Text (*.txt);;All (*.*)".
    static QString QtFilter(const QString &filter);

private:
    bool show(FileRequest::Mode mode);
    Dialogs &dialogs_;
};

}  // namespace platform
