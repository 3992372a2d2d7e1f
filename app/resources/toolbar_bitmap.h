#pragma once

#include <QImage>

namespace app {

constexpr int kToolbarButtonWidth = 16;
constexpr int kToolbarButtonHeight = 15;
constexpr int kToolbarImageCount = 6;
// The strip's background, made transparent for display.
constexpr QRgb kToolbarBackground = qRgb(192, 192, 192);

// The six button images side by side (96 × 15): new document, open, save, new order, change
// state, delete completed orders.
QImage DrawToolbarBitmap();

}  // namespace app
