#include "platform/qt/lock_keys.h"

#include <QGuiApplication>

#ifdef ZELMORA_HAVE_X11
#include <X11/XKBlib.h>
#endif

namespace platform {

LockKeyState ReadLockKeys() {
    LockKeyState state;
#ifdef ZELMORA_HAVE_X11
    // Only on the xcb platform; offscreen and Wayland offer no X display.
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (display == nullptr) {
        return state;
    }
    unsigned int indicators = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &indicators) != Success) {
        return state;
    }
    state.caps = (indicators & 1u) != 0;
    state.num = (indicators & 2u) != 0;
    state.scroll = (indicators & 4u) != 0;
#endif
    return state;
}

}  // namespace platform
