/*
 * Forwards each call to the application's clipboard, looked up afresh every time, so the class
 * itself keeps no state.
 */
#include "clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

void QtClipboard::Clear() {
    QGuiApplication::clipboard()->clear();
}

void QtClipboard::SetText(const QString &text) {
    QGuiApplication::clipboard()->setText(text);
}

QString QtClipboard::GetText() const {
    return QGuiApplication::clipboard()->text();
}

}  // namespace platform
