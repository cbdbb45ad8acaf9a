// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DesktopEvents.hpp"

#include <functional>

// Whether what a window leaves fully transparent shows the desktop behind it. On X11 that takes
// a compositing manager; without one such pixels come out black, so a colour-keyed window must
// then stay opaque. Platforms without that distinction (Wayland, offscreen) count as compositing.
bool DesktopComposites();

// Calls `changed` as soon as the X server reports a compositing manager come or gone on any
// screen, for as long as the subscription is kept; never where nothing can change.
TDesktopSubscription OnCompositorChanged(std::function<void()> changed);
