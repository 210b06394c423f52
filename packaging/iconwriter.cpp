// Writes the program's icon into an icon theme folder, from the same pixels as the
// window's icon: NxN/apps/sealix.png for each size the window offers, and
// scalable/apps/sealix.svg, one rectangle per run of equal pixels in a row.
// Run at build time; nothing of it is installed.

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QSaveFile>
#include <cstdio>

#include "programicon.h"

namespace {

// The icon's pixels are opaque or empty, so a fill colour is all a rectangle needs.
QByteArray svgOf(const QImage &image) {
    QByteArray svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 " +
        QByteArray::number(image.width()) + ' ' + QByteArray::number(image.height()) +
        "\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width();) {
            const QRgb pixel = image.pixel(x, y);
            int end = x + 1;
            while (end < image.width() && image.pixel(end, y) == pixel) ++end;
            if (qAlpha(pixel) != 0) {
                svg += "<rect x=\"" + QByteArray::number(x) + "\" y=\"" + QByteArray::number(y) +
                       "\" width=\"" + QByteArray::number(end - x) + "\" height=\"1\" fill=\"#" +
                       QByteArray::number(pixel & 0xffffffu, 16).rightJustified(6, '0') + "\"/>\n";
            }
            x = end;
        }
    }
    return svg + "</svg>\n";
}

QByteArray pngOf(const QImage &image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

bool write(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (bytes.isEmpty() || !QDir().mkpath(QFileInfo(path).path()) ||
        !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "sealix-iconwriter: cannot write %s: %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char *argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: sealix-iconwriter THEME-FOLDER\n");
        return 2;
    }
    const QDir theme(QString::fromLocal8Bit(argv[1]));
    for (int scale : ProgramIconScales) {
        const QImage image = ProgramIconImage(scale);
        const QString size = QString::number(image.width()) + 'x' + QString::number(image.height());
        if (!write(theme.filePath(size + "/apps/sealix.png"), pngOf(image))) return 1;
    }
    return write(theme.filePath("scalable/apps/sealix.svg"), svgOf(ProgramIconImage(1))) ? 0 : 1;
}
