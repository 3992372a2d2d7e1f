#include <gtest/gtest.h>

#include "platform/qt/window_system.h"

using platform::PreferredPlatform;
using platform::WindowSystemFacts;

namespace {

// X11 through XWayland where a Wayland session offers it and the user chose nothing; whatever
// the user chose, by variable or argument, stands; without X11 Qt keeps its own choice.
TEST(WindowSystem, PrefersX11OnAWaylandSessionUnlessTheUserChose) {
    struct Case {
        const char* name;
        WindowSystemFacts facts;
        QByteArray platform;
    };
    const Case cases[] = {
        {"wayland and x11", {"", "wayland-0", ":0", "wayland", {}}, "xcb;wayland"},
        {"wayland socket only named", {"", "wayland-0", ":0", "", {}}, "xcb;wayland"},
        {"session type only", {"", "", ":1", "wayland", {}}, "xcb;wayland"},
        {"x11 session", {"", "", ":0", "x11", {}}, ""},
        {"no x11", {"", "wayland-0", "", "wayland", {}}, ""},
        {"variable chosen", {"wayland", "wayland-0", ":0", "wayland", {}}, ""},
        {"argument chosen", {"", "wayland-0", ":0", "wayland", {"-platform", "wayland"}}, ""},
        {"long argument", {"", "wayland-0", ":0", "wayland", {"--platform", "wayland"}}, ""},
        {"a file named platform", {"", "wayland-0", ":0", "wayland", {"platform"}}, "xcb;wayland"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PreferredPlatform(c.facts), c.platform) << c.name;
    }
}

}  // namespace
