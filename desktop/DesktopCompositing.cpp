// SPDX-License-Identifier: GPL-3.0-or-later

#include "DesktopCompositing.hpp"

#include "DesktopConnection.hpp"

#include <algorithm>
#include <string>

namespace {

// A compositing manager owns the selection _NET_WM_CM_S<n> of the screen it composites.
std::vector<TNativeId> CompositorSelections(TDesktopConnection& x) {
    // One atom per screen, in the order Roots() gives them: screen 0 yields _NET_WM_CM_S0, screen
    // 1 yields _NET_WM_CM_S1. With no screens the list is empty.
    std::vector<TNativeId> selections;
    const std::size_t screens = x.Roots().size();
    for (std::size_t screen = 0; screen < screens; ++screen)
        selections.push_back(x.Atom("_NET_WM_CM_S" + std::to_string(screen)));
    return selections;
}

} // namespace

bool DesktopComposites() {
    TDesktopConnection& x = TDesktopConnection::Application();
    // With no X connection there is nothing to ask, and such platforms count as compositing.
    if (!x.Native())
        return true;
    const std::vector<TNativeId> owners = x.SelectionOwners(CompositorSelections(x));
    // One owned selection on any screen is enough; an empty list of owners gives false.
    return std::any_of(owners.begin(), owners.end(), [](TNativeId owner) { return owner != 0; });
}

TDesktopSubscription OnCompositorChanged(std::function<void()> changed) {
    TDesktopConnection& x = TDesktopConnection::Application();
    std::vector<TDesktopSubscription> subscriptions;
    for (const TNativeId selection : CompositorSelections(x)) {
        // Each selection is watched before its handler is subscribed. On a connection without
        // XFixes the watch does nothing, so `changed` is never called. The handle that is returned
        // cancels every subscription together.
        x.WatchSelection(selection);
        subscriptions.push_back(x.Events().OnSelectionOwner(selection, changed));
    }
    return TDesktopSubscription::All(std::move(subscriptions));
}
