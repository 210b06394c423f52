#include <QApplication>

#include "build_settings.h"
#include "dialogs.h"
#include "files.h"
#include "frm1.h"
#include "programicon.h"

int main(int argc, char *argv[]) {
    // The editor reads no command line, Qt's own options included.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Sealix"));
    // Wayland shows no window icon of its own: the desktop finds it, and the menu entry,
    // through the name of the installed desktop entry.
    QApplication::setDesktopFileName(QString::fromLatin1(sealix::build::AppId));
    QApplication::setWindowIcon(ProgramIcon());
    platform::QtDialogs dialogs;
    platform::QtFileSystem files;
    frm1 window(dialogs, files);
    dialogs.setParent(&window);
    window.show();
    return app.exec();
}
