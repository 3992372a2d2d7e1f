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

}  // namespace platform
