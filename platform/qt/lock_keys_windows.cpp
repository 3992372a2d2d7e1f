#include <windows.h>

#include "platform/qt/lock_keys.h"

namespace platform {

LockKeyState ReadLockKeys() {
    // The low bit of GetKeyState is the toggle state, which is what the keyboard lights show.
    LockKeyState state;
    state.caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    state.num = (GetKeyState(VK_NUMLOCK) & 1) != 0;
    state.scroll = (GetKeyState(VK_SCROLL) & 1) != 0;
    return state;
}

// Windows tells the lock state at any time.
void NoteKeyEvent(const QKeyEvent&) {}

}  // namespace platform
