#pragma once
// The program's icon: a page under a padlock, drawn pixel by pixel at 16 x 16 and
// offered at whole multiples of that size so that every size stays sharp.

#include <QIcon>
#include <QImage>

QImage ProgramIconImage(int scale = 1);  // 16·scale pixels square
QIcon ProgramIcon();                     // 16, 32, 48, 64, 128 and 256 pixels
