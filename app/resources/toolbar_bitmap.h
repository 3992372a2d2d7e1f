#pragma once

#include <QImage>

namespace app {

constexpr int kToolbarButtonWidth = 16;
constexpr int kToolbarButtonHeight = 15;
constexpr int kToolbarImageCount = 6;
// The strip's background, made transparent for display.
constexpr QRgb kToolbarBackground = qRgb(192, 192, 192);

// The six button images side by side (96 × 15 at scale 1): new document, open, save, new order,
// change state, delete completed orders. Scale 2 draws the same strip for a 200 % screen.
QImage DrawToolbarBitmap(int scale = 1);

}  // namespace app
