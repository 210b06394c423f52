#pragma once
// One object for the window's Open and Save dialogs, holding its values from one use
// to the next, as the editor's commands expect of it.

#include <QString>

#include "dialogs.h"

namespace platform {

class CommonDialog {
public:
    explicit CommonDialog(Dialogs &dialogs) : dialogs_(dialogs) {}

    QString FileName;  // the full path of the last confirmed dialog; empty at start
    QString Filter;    // "Description|pattern|Description|pattern..."

    // Modal; a confirmed dialog sets FileName and returns true, a cancelled one
    // leaves it and returns false. Cancelling is never an error.
    bool ShowOpen() { return show(FileRequest::Mode::Open); }
    bool ShowSave() { return show(FileRequest::Mode::Save); }

    // "Text (*.txt)|*.txt|All|*.*" -> "Text (*.txt);;All (*.*)".
    static QString QtFilter(const QString &filter);

private:
    bool show(FileRequest::Mode mode);
    Dialogs &dialogs_;
};

}  // namespace platform
