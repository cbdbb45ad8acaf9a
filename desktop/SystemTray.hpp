// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DesktopEvents.hpp"

#include <functional>

// Calls `changed` as soon as a system tray comes or goes, for as long as the subscription is
// kept: on X11 the owner of _NET_SYSTEM_TRAY_S<n> of any screen, as the X server reports it;
// on the session bus the StatusNotifierWatcher, whose name the bus reports registered or gone.
// Whether a tray is there now is Qt's to say (QSystemTrayIcon::isSystemTrayAvailable); it learns
// of the change from the same reports, so `changed` runs once the event loop has handled them.
// UI thread only.
TDesktopSubscription OnSystemTrayChanged(std::function<void()> changed);
