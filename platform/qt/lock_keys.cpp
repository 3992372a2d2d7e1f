#include "platform/qt/lock_keys.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include "platform/qt/window_system.h"

namespace platform {

namespace {

// Sets the state from the X server's keyboard lights, where there is one (at the end of this
// file: X11's headers define KeyPress and KeyRelease as macros).
void ReadX11Indicators(LockKeyState& state);

// On Wayland Qt gives a key event the keyboard's xkb modifiers (depressed, latched and locked
// together) as its native modifiers. Lock is Caps Lock; Num Lock is Mod2 in the standard
// keymaps.
constexpr quint32 kXkbLock = 0x2;
constexpr quint32 kXkbMod2 = 0x10;

// The modifiers of the last key event from the compositor; empty before the first.
std::optional<quint32> waylandModifiers;
// Whether a lock key's lock was on when the key went down.
bool lockedAtPress[2] = {};

}  // namespace

void NoteKeyEvent(const QKeyEvent& event) {
    // A key event the program makes itself carries no modifiers of the keyboard.
    if (!event.spontaneous() || !OnWayland()) {
        return;
    }
    quint32 modifiers = event.nativeModifiers();
    // The compositor sends the new modifiers after the key that changed them, so an event has
    // the state from before its key. A lock key locks as it goes down (its release has the
    // new state) but unlocks as it is let go: its release then tells the state it leaves.
    const int lock = event.key() == Qt::Key_CapsLock ? 0 : event.key() == Qt::Key_NumLock ? 1 : -1;
    if (lock >= 0) {
        const quint32 bit = lock == 0 ? kXkbLock : kXkbMod2;
        if (event.type() == QEvent::KeyPress && !event.isAutoRepeat()) {
            lockedAtPress[lock] = (modifiers & bit) != 0;
        } else if (event.type() == QEvent::KeyRelease && lockedAtPress[lock]) {
            modifiers &= ~bit;
        }
    }
    waylandModifiers = modifiers;
}

LockKeyState ReadLockKeys() {
    LockKeyState state;
    if (qGuiApp != nullptr && OnWayland()) {
        state.scroll.reset();
        // Keys pressed in another program's window are not seen here: once the program has
        // lost the keyboard, the state is unknown again until the next key.
        if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
            waylandModifiers.reset();
        }
        if (!waylandModifiers) {
            state.caps.reset();
            state.num.reset();
            return state;
        }
        state.caps = (*waylandModifiers & kXkbLock) != 0;
        state.num = (*waylandModifiers & kXkbMod2) != 0;
        return state;
    }
    ReadX11Indicators(state);
    return state;
}

}  // namespace platform

#ifdef ZELMORA_HAVE_X11
#include <X11/XKBlib.h>
#endif

namespace platform {
namespace {

void ReadX11Indicators(LockKeyState& state) {
#ifdef ZELMORA_HAVE_X11
    // Only on the xcb platform; offscreen offers no X display.
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (display == nullptr) {
        return;
    }
    unsigned int indicators = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &indicators) != Success) {
        return;
    }
    state.caps = (indicators & 1u) != 0;
    state.num = (indicators & 2u) != 0;
    state.scroll = (indicators & 4u) != 0;
#else
    (void)state;
#endif
}

}  // namespace
}  // namespace platform
