#pragma once

namespace platform {

struct LockKeyState {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// The lock keys as the window system tells them (Windows, X11); all off elsewhere.
LockKeyState ReadLockKeys();

}  // namespace platform
