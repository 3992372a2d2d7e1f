#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QXmlStreamReader>
#include <set>

#include "app/resources/app_icon.h"

namespace {

const std::set<QRgb> kPalette = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

// The parts of the picture that must survive at every size: outline, board, sheet, clip,
// the list's lines and the tick.
const std::set<QRgb> kParts = {qRgb(0, 0, 0),       qRgb(128, 128, 0), qRgb(255, 255, 255),
                               qRgb(192, 192, 192), qRgb(0, 0, 128),   qRgb(0, 128, 0)};

class AppIconSize : public testing::TestWithParam<int> {};

// The theme's sizes, and in-between sizes a desktop may ask the window icon for.
INSTANTIATE_TEST_SUITE_P(Sizes, AppIconSize,
                         testing::Values(16, 20, 22, 24, 32, 48, 64, 100, 128, 256));

TEST_P(AppIconSize, SharpSixteenColourPictureOfTheWholeClipboard) {
    const int size = GetParam();
    const QImage icon = app::DrawAppIcon(size);
    ASSERT_EQ(icon.size(), QSize(size, size));
    ASSERT_TRUE(icon.hasAlphaChannel());

    std::set<QRgb> seen;
    int opaque = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = icon.pixel(x, y);
            // Fully transparent or fully opaque in a palette colour: any blend means the
            // edges were smoothed and the picture goes soft.
            if (qAlpha(pixel) == 0) {
                continue;
            }
            ASSERT_EQ(qAlpha(pixel), 255) << "at " << x << "," << y;
            const QRgb colour = qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
            ASSERT_TRUE(kPalette.count(colour))
                << "colour " << QColor(colour).name().toStdString() << " at " << x << "," << y;
            seen.insert(colour);
            ++opaque;
        }
    }
    for (QRgb part : kParts) {
        EXPECT_TRUE(seen.count(part)) << "lost at this size: " << QColor(part).name().toStdString();
    }
    // Most of the square is the clipboard, and its corners stay transparent.
    EXPECT_GT(opaque, size * size / 2);
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(size - 1, 0)), 0);
}

TEST(AppIcon, NoImageForANonPositiveSize) {
    EXPECT_TRUE(app::DrawAppIcon(0).isNull());
    EXPECT_TRUE(app::DrawAppIcon(-16).isNull());
}

// The theme's scalable icon is the same picture: its rectangles, painted at a multiple of its
// grid, give the drawn icon pixel for pixel.
TEST(AppIcon, SvgIsTheLargeDrawing) {
    for (const int size : {32, 256}) {
        QImage painted(size, size, QImage::Format_ARGB32);
        painted.fill(Qt::transparent);
        QPainter painter(&painted);
        QXmlStreamReader svg(app::AppIconSvg());
        int rects = 0;
        double scale = 0;
        while (svg.readNextStartElement()) {
            const QXmlStreamAttributes a = svg.attributes();
            if (svg.name() == QLatin1String("svg")) {
                EXPECT_EQ(svg.namespaceUri(), QLatin1String("http://www.w3.org/2000/svg"));
                EXPECT_EQ(a.value("viewBox"), QLatin1String("0 0 32 32"));
                EXPECT_EQ(a.value("shape-rendering"), QLatin1String("crispEdges"));
                scale = size / 32.0;
                continue;  // into its children
            }
            ASSERT_EQ(svg.name(), QLatin1String("rect"));
            const QRectF cells(a.value("x").toDouble(), a.value("y").toDouble(),
                               a.value("width").toDouble(), a.value("height").toDouble());
            painter.fillRect(QRectF(cells.topLeft() * scale, cells.size() * scale),
                             QColor(a.value("fill").toString()));
            ++rects;
            svg.skipCurrentElement();
        }
        painter.end();
        EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
        EXPECT_GT(rects, 10);
        EXPECT_EQ(painted, app::DrawAppIcon(size).convertToFormat(QImage::Format_ARGB32)) << size;
    }
}

}  // namespace
