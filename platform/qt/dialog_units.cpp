/*
 * Converts a dialog template's units into pixels for a given font. BaseUnitsOf measures a font,
 * such as the one DialogFont picks, and the mapping functions scale coordinates by the units it
 * returns. All of them round through MulDiv, and no state is kept between calls.
 */
#include "platform/qt/dialog_units.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>

namespace platform {

namespace {
// Rounds a*b/c to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    // Half the divisor turns truncation into rounding: 7 units at units.x = 6 give (42 + 2) / 4 =
    // 11, and -7 gives -11.
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}
}  // namespace

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average of 52 letters, rounded: (width / 26 + 1) / 2.
    return {(width / 26 + 1) / 2, metrics.height()};
}

QFont DialogFont(const DialogTemplate& dialogTemplate) {
    QFont font = QApplication::font();
    const QString family =
        QString::fromUtf8(dialogTemplate.fontName != nullptr ? dialogTemplate.fontName : "");
    if (!family.isEmpty() && QFontDatabase::families().contains(family)) {
        font.setFamily(family);
    }
    if (dialogTemplate.pointSize > 0) {
        font.setPointSize(dialogTemplate.pointSize);
    }
    return font;
}

int DialogUnitsToPixelsX(int du, DialogBaseUnits units) {
    return MulDiv(du, units.x, 4);
}

int DialogUnitsToPixelsY(int du, DialogBaseUnits units) {
    return MulDiv(du, units.y, 8);
}

QRect MapDialogRect(int x, int y, int cx, int cy, DialogBaseUnits units) {
    const int left = DialogUnitsToPixelsX(x, units);
    const int top = DialogUnitsToPixelsY(y, units);
    // Both edges are mapped and then subtracted, so controls that touch in the template also touch
    // in pixels. At units.x = 7, x = 3 and cx = 3 give edges 5 and 11, a width of 6, where cx
    // alone would map to 5.
    const int right = DialogUnitsToPixelsX(x + cx, units);
    const int bottom = DialogUnitsToPixelsY(y + cy, units);
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace platform
