#pragma once

#include <QByteArray>
#include <string>
#include <vector>

namespace platform {

// What decides the window system before Qt starts.
struct WindowSystemFacts {
    QByteArray qpaPlatform;              // QT_QPA_PLATFORM
    QByteArray waylandDisplay;           // WAYLAND_DISPLAY
    QByteArray display;                  // DISPLAY
    QByteArray sessionType;              // XDG_SESSION_TYPE
    std::vector<std::string> arguments;  // the command line, without the program's name
};

// The platform list to give Qt, or empty to leave Qt its own choice. On a Wayland session that
// also offers X11 (XWayland), and where the user chose no platform (no QT_QPA_PLATFORM, no
// -platform argument), the program runs on X11: as a native Wayland client Qt 6.4 draws its
// own title bars, whose maximize button on a fixed-size dialog ends the program with a
// protocol error, and the lock-key state is read from X11 only. Wayland stays as the fallback.
QByteArray PreferredPlatform(const WindowSystemFacts& facts);

// The facts of this process.
WindowSystemFacts CurrentWindowSystemFacts(int argc, char** argv);

// Whether Qt runs as a Wayland client.
bool OnWayland();

// On Wayland Qt draws the title bars, with a maximize button also on windows that cannot grow
// (every dialog and message box has a fixed size). Qt 6.4 answers the compositor's maximized
// size with the window's own, a protocol error that ends the program. From this call on, a
// window with a largest size drops it while it is maximized (it fills the screen; the button
// brings it back to its size, and its largest size back with it). Does nothing elsewhere.
void LetFixedSizeWindowsMaximize();

}  // namespace platform
