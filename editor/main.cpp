#include <QApplication>

#include "dialogs.h"
#include "files.h"
#include "frm1.h"

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sealix"));
    platform::QtDialogs dialogs;
    platform::QtFileSystem files;
    frm1 window(dialogs, files);
    dialogs.setParent(&window);
    window.show();
    return app.exec();
}
