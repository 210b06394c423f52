#pragma once
// The program's icon: a page under a padlock, drawn pixel by pixel at 16 x 16 and
// offered at whole multiples of that size so that every size stays sharp.

#include <QIcon>
#include <QImage>
#include <array>

// The multiples the window offers and the install puts into the icon theme:
// 16, 32, 48, 64, 128 and 256 pixels.
inline constexpr std::array<int, 6> ProgramIconScales = {1, 2, 3, 4, 8, 16};

QImage ProgramIconImage(int scale = 1);  // 16·scale pixels square
QIcon ProgramIcon();                     // one pixmap for each of ProgramIconScales
