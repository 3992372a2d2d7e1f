#pragma once

#include <QFont>
#include <QRect>

#include "platform/core/dialog_template.h"

// Dialog units measure a template in fractions of its font, so a layout keeps its proportions
// whatever font the desktop gives us: a horizontal unit is a quarter of the average width of
// the Latin letters, a vertical unit an eighth of the font's height.
namespace platform {

struct DialogBaseUnits {
    int x = 0;  // average character width in pixels
    int y = 0;  // character height in pixels
};

DialogBaseUnits BaseUnitsOf(const QFont& font);

// The font a template asks for, mapped onto the desktop: its own face when installed, else the
// application's font at the template's point size.
QFont DialogFont(const DialogTemplate& dialogTemplate);

int DialogUnitsToPixelsX(int du, DialogBaseUnits units);
int DialogUnitsToPixelsY(int du, DialogBaseUnits units);
QRect MapDialogRect(int x, int y, int cx, int cy, DialogBaseUnits units);

}  // namespace platform
