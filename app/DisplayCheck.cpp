// SPDX-License-Identifier: GPL-3.0-or-later

#include "DisplayCheck.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#ifdef QUORVANE_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace {

// An unset variable and an empty one both come back as an empty view.
std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

} // namespace

bool DisplayAvailable() {
    // An empty QT_QPA_PLATFORM leaves the choice to Qt. A set WAYLAND_DISPLAY is then taken to
    // mean Wayland; otherwise X is assumed. A value such as "xcb" or "xcb:..." means X.
    const std::string_view platform = Environment("QT_QPA_PLATFORM");
    // Another platform (offscreen, Wayland) needs no X display.
    if (platform.empty() ? !Environment("WAYLAND_DISPLAY").empty() : !platform.starts_with("xcb"))
        return true;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr) {
        std::fprintf(stderr, "quorvane: no display is available (DISPLAY is not set)\n");
        return false;
    }
    if (*display == '\0') {
        std::fprintf(stderr, "quorvane: no display is available (DISPLAY is empty)\n");
        return false;
    }
#ifdef QUORVANE_HAVE_XCB
    // xcb_connect returns a connection object even when it fails, and xcb_connection_has_error
    // reports the failure. The object is disconnected either way; only the outcome of the test is
    // kept.
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!connected) {
        std::fprintf(stderr, "quorvane: cannot connect to the display \"%s\" named by DISPLAY\n",
                     display);
        return false;
    }
#endif
    // Without xcb support built in, any non-empty DISPLAY counts as reachable.
    return true;
}
