// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowActions.hpp"

#include "DesktopConnection.hpp"

#include <QWidget>
#include <algorithm>
#include <utility>

std::optional<bool> FullScreenAllowed(const QWidget& window) {
    TDesktopConnection& x = TDesktopConnection::Application();
    // Checking WA_WState_Created first keeps winId() from creating a native window just to ask the
    // window manager about it.
    if (!x.Native() || !window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    // Type 4 is ATOM.
    const auto actions = x.Property(static_cast<TNativeId>(window.winId()),
                                    x.Atom("_NET_WM_ALLOWED_ACTIONS"), 4, 64);
    // A missing or unreadable property gives nothing rather than false, so that the caller goes
    // ahead.
    if (!actions)
        return std::nullopt;
    const TNativeId fullScreen = x.Atom("_NET_WM_ACTION_FULLSCREEN");
    return std::find(actions->begin(), actions->end(), fullScreen) != actions->end();
}

// Follows the same property that FullScreenAllowed reads, so `changed` may simply ask
// FullScreenAllowed again; an empty subscription is returned where nothing can be followed.
TDesktopSubscription OnAllowedActionsChanged(const QWidget& window, std::function<void()> changed) {
    TDesktopConnection& x = TDesktopConnection::Application();
    if (!x.Native() || !window.testAttribute(Qt::WA_WState_Created))
        return {};
    return x.Events().OnProperty(static_cast<TNativeId>(window.winId()),
                                 x.Atom("_NET_WM_ALLOWED_ACTIONS"), std::move(changed));
}
