#pragma once
// The looks the windows share.

#include <QFont>
#include <QString>

class QWidget;

// "MS Sans Serif", 8.25 points, bold; fontconfig substitutes where it is missing.
QFont BoldSansSerif();

// The caption, the program's icon and a white background of the Key and About dialogs.
void DressDialog(QWidget &dialog, const QString &caption);
