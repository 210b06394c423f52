/*
 * Supplies the bold font and gives a dialog its title, icon and white background.
 */
#include "look.h"

#include <QPalette>
#include <QWidget>

#include "programicon.h"

QFont BoldSansSerif() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    return font;
}

void DressDialog(QWidget &dialog, const QString &caption) {
    dialog.setWindowTitle(caption);
    dialog.setWindowIcon(ProgramIcon());
    dialog.setAutoFillBackground(true);
    // Changes one role in a copy, so the other colours stay.
    QPalette white = dialog.palette();
    white.setColor(QPalette::Window, Qt::white);
    dialog.setPalette(white);
}
