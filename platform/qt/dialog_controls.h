#pragma once

#include <functional>

#include "platform/core/dialog_template.h"
#include "platform/qt/dialog_units.h"

class QButtonGroup;
class QFontMetrics;
class QWidget;

namespace platform {

// A control of a shown dialog: its template entry and the widget built for it.
struct DialogControl {
    const ControlTemplate* source;
    QWidget* widget;
};

// What building a dialog's controls shares: the window they go into, its units and font, and
// where a button's click goes (with the control's ID).
struct DialogControlContext {
    QWidget& window;
    DialogBaseUnits units;
    const QFontMetrics& metrics;
    std::function<void(int controlId)> onCommand;
};

// Builds the widget of one template entry at its place, with its focus, enabled and visible
// state. radioGroup is the group being filled: a radio button joins it (a WS_GROUP button, or
// any other control, starts a new one).
QWidget* CreateDialogControl(const ControlTemplate& source, const DialogControlContext& context,
                             QButtonGroup*& radioGroup);

}  // namespace platform
