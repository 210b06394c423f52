/*
 * Paints the icon from a grid of characters: each character picks a colour, repeated over a square
 * of scale by scale pixels. ProgramIcon gathers one such image for each listed scale.
 */
#include "programicon.h"

#include <QColor>
#include <QPixmap>
#include <array>

namespace {

constexpr int kSide = 16;

// One character a pixel; see colourOf.
// clang-format off
constexpr std::array<const char *, kSide> kPixels = {
    "..kkkkkkkkk.....",
    "..kwwwwwwwkk....",
    "..kwlllllwkwk...",
    "..kwwwwwwwkkkk..",
    "..kwllllllllwk..",
    "..kwwwwsssswwk..",
    "..kwllsllllswk..",
    "..kwwwswwwwswk..",
    "..kwwddddddddk..",
    "..kwwdggggggdk..",
    "..kwwdggkkggdk..",
    "..kwwdggkkggdk..",
    "..kwwdggggggdk..",
    "..kwwddddddddk..",
    "..kwwwwwwwwwwk..",
    "..kkkkkkkkkkkk..",
};
// clang-format on

QRgb colourOf(char pixel) {
    switch (pixel) {
        case 'k':
            return qRgb(0x1f, 0x2a, 0x44);  // outline, keyhole
        case 'w':
            return qRgb(0xff, 0xff, 0xff);  // paper
        case 'l':
            return qRgb(0x8f, 0xa3, 0xc4);  // lines of text
        case 's':
            return qRgb(0x5b, 0x65, 0x78);  // shackle
        case 'd':
            return qRgb(0x8a, 0x5a, 0x00);  // lock body's rim
        case 'g':
            return qRgb(0xf2, 0xb0, 0x1e);  // lock body
        default:
            // The dots end here; alpha 0 keeps the surroundings transparent, which needs the
            // image's ARGB format.
            return qRgba(0, 0, 0, 0);
    }
}

}  // namespace

QImage ProgramIconImage(int scale) {
    QImage image(kSide * scale, kSide * scale, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Integer division leads back to the grid cell: at scale 3, x of 6, 7 and 8 all read
            // column 2.
            image.setPixel(x, y, colourOf(kPixels[std::size_t(y / scale)][x / scale]));
        }
    }
    return image;
}

QIcon ProgramIcon() {
    QIcon icon;
    // A QPixmap needs the application object to exist first.
    for (int scale : ProgramIconScales) icon.addPixmap(QPixmap::fromImage(ProgramIconImage(scale)));
    return icon;
}
