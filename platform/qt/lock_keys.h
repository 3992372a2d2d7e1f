#pragma once

namespace platform {

struct LockKeyState {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// The lock keys' lights where the window system tells them (X11); all off elsewhere.
LockKeyState ReadLockKeys();

}  // namespace platform
