#include <gtest/gtest.h>

#include <QImage>

#include "app/resources/toolbar_bitmap.h"

namespace {

int CountColour(const QImage& strip, int button, QRgb colour) {
    int count = 0;
    for (int y = 0; y < app::kToolbarButtonHeight; ++y) {
        for (int x = 0; x < app::kToolbarButtonWidth; ++x) {
            count += strip.pixel(button * app::kToolbarButtonWidth + x, y) == colour;
        }
    }
    return count;
}

// Six 16 × 15 images on the light grey background, each drawn inside its own cell, with the
// colours that tell them apart.
TEST(ToolbarBitmap, SixImagesOnGreyWithTheirTellingColours) {
    const QImage strip = app::DrawToolbarBitmap();
    ASSERT_EQ(strip.size(), QSize(96, 15));
    EXPECT_EQ(strip.pixel(0, 0), qRgb(192, 192, 192));
    for (int button = 0; button < app::kToolbarImageCount; ++button) {
        const int background = CountColour(strip, button, qRgb(192, 192, 192));
        EXPECT_GT(background, 0) << button;
        EXPECT_LT(background, 16 * 15 - 40) << button << " draws something";
    }
    EXPECT_GT(CountColour(strip, 0, qRgb(255, 255, 255)), 60);  // blank sheet
    EXPECT_GT(CountColour(strip, 1, qRgb(255, 255, 0)), 20);    // yellow folder
    EXPECT_GT(CountColour(strip, 3, qRgb(255, 255, 255)), 60);  // blank card
    EXPECT_GT(CountColour(strip, 4, qRgb(0, 0, 255)), 8);       // blue mark
    EXPECT_EQ(strip.pixel(4 * 16 + 3, 4), qRgb(0, 0, 255));     // ... at the upper left
    EXPECT_GT(CountColour(strip, 5, qRgb(255, 0, 0)), 40);      // red frame and cross
    EXPECT_EQ(CountColour(strip, 5, qRgb(0, 0, 0)), 0);
}

}  // namespace
