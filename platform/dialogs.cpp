#include "dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

#include "fontdialog.h"

namespace platform {

Answer QtDialogs::message(const MessageRequest &request) {
    QMessageBox box(parent_);
    box.setText(request.text);
    box.setWindowTitle(request.title);
    switch (request.icon) {
        case Icon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case Icon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case Icon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case Icon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
    }
    if (request.buttons == Buttons::Ok) {
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return Answer::Ok;
    }
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(request.defaultButton == Answer::No ? QMessageBox::No : QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

std::optional<QString> QtDialogs::file(const FileRequest &request) {
    QFileDialog dialog(parent_);
    const bool save = request.mode == FileRequest::Mode::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setWindowTitle(save ? QFileDialog::tr("Save As") : QFileDialog::tr("Open"));
    // A name typed for a file that does not exist is taken as it is; the command
    // that reads it reports the problem. Saving replaces a file without asking.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilter(request.filter);
    if (!request.fileName.isEmpty()) {
        const QFileInfo current(request.fileName);
        dialog.setDirectory(current.absolutePath());
        dialog.selectFile(current.fileName());
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
    return QFileInfo(chosen.first()).absoluteFilePath();
}

std::optional<FontChoice> QtDialogs::font(const FontRequest &request) {
    FontDialog dialog(request, parent_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.choice();
}

std::optional<int> QtDialogs::print(const PrintRequest &request) {
    QPrinter local;
    QPrinter *printer = request.printer ? request.printer : &local;
    QPrintDialog dialog(printer, parent_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const int copies = std::max(1, printer->copyCount());
    // The caller sends one job per copy; a printer left at n copies would print
    // each of those n jobs n times.
    printer->setCopyCount(1);
    return copies;
}

}  // namespace platform
