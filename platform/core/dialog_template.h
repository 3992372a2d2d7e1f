#pragma once

#include <vector>

// Dialog templates are data: one table per dialog with every control's kind, ID, text, position
// and size in dialog units, and style. The window layer turns them into widgets.
namespace platform {

enum class ControlKind {
    PushButton,
    DefPushButton,
    AutoRadioButton,
    Edit,
    LText,  // left-aligned static text
};

// Style bits of a control (combinable).
enum ControlStyle : unsigned {
    StyleNone = 0,
    WS_TABSTOP = 1u << 0,
    WS_GROUP = 1u << 1,
    WS_DISABLED = 1u << 2,
    WS_HIDDEN = 1u << 3,  // created invisible (the template leaves out WS_VISIBLE)
    WS_BORDER = 1u << 4,
    ES_AUTOHSCROLL = 1u << 5,
    ES_NUMBER = 1u << 6,
    SS_NOPREFIX = 1u << 7,  // "&" shown literally
    ES_READONLY = 1u << 8,  // shown, selectable and copyable, but not changed
};

constexpr int IDC_STATIC = -1;

struct ControlTemplate {
    ControlKind kind;
    int id;  // IDC_STATIC for labels without a number
    const char* text;
    int x, y, cx, cy;  // dialog units
    unsigned style;
};

struct DialogTemplate {
    int id;
    const char* caption;
    int cx, cy;  // dialog units
    const char* fontName;
    int pointSize;
    std::vector<ControlTemplate> controls;  // template order is tab order
};

}  // namespace platform
