#include "platform/qt/window_system.h"

#include <QtGlobal>

namespace platform {

QByteArray PreferredPlatform(const WindowSystemFacts& facts) {
    if (!facts.qpaPlatform.isEmpty() || facts.display.isEmpty()) {
        return {};
    }
    for (const std::string& argument : facts.arguments) {
        // Qt reads "-platform NAME" and "--platform NAME".
        if (argument == "-platform" || argument == "--platform") {
            return {};
        }
    }
    const bool wayland = !facts.waylandDisplay.isEmpty() || facts.sessionType == "wayland";
    return wayland ? QByteArray("xcb;wayland") : QByteArray();
}

WindowSystemFacts CurrentWindowSystemFacts(int argc, char** argv) {
    WindowSystemFacts facts;
    facts.qpaPlatform = qgetenv("QT_QPA_PLATFORM");
    facts.waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    facts.display = qgetenv("DISPLAY");
    facts.sessionType = qgetenv("XDG_SESSION_TYPE");
    for (int i = 1; i < argc; ++i) {
        facts.arguments.emplace_back(argv[i]);
    }
    return facts;
}

}  // namespace platform
