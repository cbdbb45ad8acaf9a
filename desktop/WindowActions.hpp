// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DesktopEvents.hpp"

#include <functional>
#include <optional>

class QWidget;

// Whether the window manager lets `window` go full screen now, as it states in the window's
// _NET_WM_ALLOWED_ACTIONS: nothing when it states nothing (no X11, no such manager, or a window
// it has not taken on yet), so that the caller may go ahead.
std::optional<bool> FullScreenAllowed(const QWidget& window);

// Calls `changed` whenever the window manager states anew what it lets `window` do, for as long
// as the subscription is kept; never where there is no such statement (no X11, or a window not
// yet created).
TDesktopSubscription OnAllowedActionsChanged(const QWidget& window, std::function<void()> changed);
