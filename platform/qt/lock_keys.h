#pragma once

#include <optional>

class QKeyEvent;

namespace platform {

// Whether each lock key is on; empty where the window system does not tell.
struct LockKeyState {
    std::optional<bool> caps = false;
    std::optional<bool> num = false;
    std::optional<bool> scroll = false;
};

// The lock keys as the window system tells them: Windows and X11 at any time; Wayland with
// each key event only (Caps Lock and Num Lock, from the last key event the program saw, not
// known before the first nor after the program lost the keyboard; Scroll Lock never, as
// standard keymaps give it no modifier). All off elsewhere (offscreen).
LockKeyState ReadLockKeys();

// Takes the lock state a key event from the window system carries (on Wayland).
void NoteKeyEvent(const QKeyEvent& event);

}  // namespace platform
