#include "platform/qt/accessible_style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

double Luminance(const QColor& color) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

constexpr double kIndicatorContrast = 3.0;

// A two-pixel frame just inside the rectangle, in a colour that stands out from both colours
// it lies between.
void DrawFrame(QPainter& painter, const QRect& rect, const QPalette& palette,
               const QColor& inside) {
    const QColor outside = palette.color(QPalette::Window);
    QColor color = ContrastingColor(
        inside,
        {palette.color(QPalette::Highlight).darker(130),
         palette.color(QPalette::Highlight).lighter(130), palette.color(QPalette::Text)},
        kIndicatorContrast);
    if (ContrastRatio(color, outside) < kIndicatorContrast) {
        color = ContrastingColor(inside, {palette.color(QPalette::WindowText)}, 0);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(color, 1, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    // Two pixels wide: the inner one stands on the field's own face, whatever the style drew
    // as the frame under the outer one.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.drawRect(rect.adjusted(1, 1, -2, -2));
    painter.restore();
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ContrastingColor(const QColor& background, std::initializer_list<QColor> candidates,
                        double ratio) {
    QColor best;
    double bestRatio = 0;
    for (const QColor& candidate : candidates) {
        const double r = ContrastRatio(candidate, background);
        if (r >= ratio) {
            return candidate;
        }
        if (r > bestRatio) {
            best = candidate;
            bestRatio = r;
        }
    }
    return best;
}

QColor ReadableHighlight(const QPalette& palette, QPalette::ColorGroup group) {
    const QColor text = palette.color(group, QPalette::HighlightedText);
    QColor highlight = palette.color(group, QPalette::Highlight);
    // Away from the text's lightness: darker under light text, lighter under dark text.
    const bool lightText = Luminance(text) > 0.5;
    for (int step = 0; step < 20 && ContrastRatio(text, highlight) < 4.5; ++step) {
        highlight = lightText ? highlight.darker(110) : highlight.lighter(110);
    }
    return highlight;
}

void AccessibleStyle::Install() {
    if (qobject_cast<AccessibleStyle*>(QApplication::style()) != nullptr) {
        return;
    }
    // A fresh instance of the style in use (chosen by the platform theme, -style or
    // QT_STYLE_OVERRIDE), owned by the proxy, which the application owns in turn.
    QApplication::setStyle(new AccessibleStyle(QApplication::style()->name()));
}

void AccessibleStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
    switch (element) {
        case PE_FrameFocusRect: {
            const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option);
            const QColor inside = focus != nullptr && focus->backgroundColor.isValid()
                                      ? focus->backgroundColor
                                      : option->palette.color(QPalette::Window);
            DrawFrame(*painter, option->rect, option->palette, inside);
            return;
        }
        case PE_PanelLineEdit:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            if ((option->state & State_HasFocus) != 0) {
                DrawFrame(*painter, option->rect, option->palette,
                          option->palette.color(QPalette::Base));
            }
            return;
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
    }
}

}  // namespace platform
