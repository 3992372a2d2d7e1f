#pragma once

#include <QColor>
#include <QPalette>
#include <QProxyStyle>
#include <initializer_list>

namespace platform {

// Contrast ratio of two colours by their relative luminance (1 to 21).
double ContrastRatio(const QColor& a, const QColor& b);

// The first of the candidates that stands out from the background by at least `ratio`; the
// one of the highest contrast where none does.
QColor ContrastingColor(const QColor& background, std::initializer_list<QColor> candidates,
                        double ratio);

// The selection colour of a palette, darkened or lightened until its highlighted text reads
// at 4.5 : 1 or better.
QColor ReadableHighlight(const QPalette& palette, QPalette::ColorGroup group);

// The application's style with focus indicators that can be seen: whatever style or desktop
// theme Qt loaded, a focus frame is a solid line at 3 : 1 or better against what lies around
// it (the style's own is a faint tint), and an edit with the focus has such a frame too.
class AccessibleStyle : public QProxyStyle {
    Q_OBJECT
  public:
    using QProxyStyle::QProxyStyle;

    // Wraps the application's current style once; later calls do nothing.
    static void Install();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace platform
