/*
 * Sends the beep and web addresses to Qt, letting an address through only if it parses strictly as
 * http or https and names a host.
 */
#include "shell.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

namespace platform {

bool Shell::IsWebAddress(const QString &address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

void QtShell::Beep() {
    QApplication::beep();
}

void QtShell::OpenAddress(const QString &address) {
    if (IsWebAddress(address)) QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

}  // namespace platform
