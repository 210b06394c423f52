// The icon theme's files that the build writes for the desktop's menu show the
// window's own icon: each PNG pixel for pixel at its folder's size, and the SVG
// once its rectangles are filled in.

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QXmlStreamReader>
#include <string>

#include "programicon.h"

namespace {

const QDir kTheme(QStringLiteral(SEALIX_ICON_THEME));

std::string Hex(QRgb pixel) {
    return QString::number(pixel, 16).rightJustified(8, u'0').toStdString();
}

// The first differing pixel, so that a failure says where the pictures part.
testing::AssertionResult SamePixels(const QImage &expected, const QImage &actual) {
    if (actual.size() != expected.size()) {
        return testing::AssertionFailure()
               << "size " << actual.width() << "x" << actual.height() << ", expected "
               << expected.width() << "x" << expected.height();
    }
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y)) {
                return testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is #" << Hex(actual.pixel(x, y))
                       << ", expected #" << Hex(expected.pixel(x, y));
            }
        }
    }
    return testing::AssertionSuccess();
}

class PngSize : public testing::TestWithParam<int> {};

TEST_P(PngSize, ShowsTheWindowIconAtTheFoldersSize) {
    const QImage expected = ProgramIconImage(GetParam());
    const QString side = QString::number(expected.width());
    const QString path = kTheme.filePath(side + 'x' + side + "/apps/sealix.png");
    QImage png(path);
    ASSERT_FALSE(png.isNull()) << "cannot read " << path.toStdString();
    EXPECT_TRUE(SamePixels(expected, png.convertToFormat(QImage::Format_ARGB32)));
}

INSTANTIATE_TEST_SUITE_P(EveryScale, PngSize, testing::ValuesIn(ProgramIconScales));

// Fills in the SVG's rectangles on a transparent picture of its view box, in
// whole user units, which is all the writer produces.
QImage Rasterized(QFile &file) {
    QXmlStreamReader xml(&file);
    QImage image;
    while (xml.readNextStartElement()) {
        const QXmlStreamAttributes a = xml.attributes();
        const auto number = [&](const char *name) { return a.value(QLatin1String(name)).toInt(); };
        if (xml.name() == QStringLiteral("svg")) {
            const QStringList box = a.value(QLatin1String("viewBox")).toString().split(' ');
            if (box.size() != 4) break;
            image = QImage(box[2].toInt(), box[3].toInt(), QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            continue;  // into the rectangles
        }
        if (xml.name() == QStringLiteral("rect") && !image.isNull()) {
            const QColor fill(a.value(QLatin1String("fill")).toString());
            for (int i = 0; i < number("width"); ++i)
                for (int j = 0; j < number("height"); ++j)
                    image.setPixel(number("x") + i, number("y") + j, fill.rgba());
        }
        xml.skipCurrentElement();
    }
    EXPECT_FALSE(xml.hasError()) << "the SVG is not well-formed: "
                                 << xml.errorString().toStdString();
    return image;
}

TEST(ScalableIcon, FillsTheSamePixelsAsTheWindowIcon) {
    QFile svg(kTheme.filePath("scalable/apps/sealix.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly)) << svg.fileName().toStdString();
    EXPECT_TRUE(SamePixels(ProgramIconImage(1), Rasterized(svg)));
}

}  // namespace
