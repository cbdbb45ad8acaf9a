// SPDX-License-Identifier: GPL-3.0-or-later

#include "DesktopEvents.hpp"

#include <algorithm>
#include <utility>

#if defined(QUORVANE_HAVE_XCB)
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#endif

TDesktopSubscription::TDesktopSubscription(std::function<void()> cancel)
    : m_cancel(std::move(cancel)) {}

// Destroying the handle cancels the subscription, if it still holds one.
TDesktopSubscription::~TDesktopSubscription() {
    Reset();
}

// The moved-from handle is left empty, so its destructor cancels nothing: each subscription is
// cancelled at most once.
TDesktopSubscription::TDesktopSubscription(TDesktopSubscription&& other) noexcept
    : m_cancel(std::exchange(other.m_cancel, nullptr)) {}

// This handle's own subscription is cancelled before it takes over the other's; a move onto itself
// changes nothing.
TDesktopSubscription& TDesktopSubscription::operator=(TDesktopSubscription&& other) noexcept {
    if (this != &other) {
        Reset();
        m_cancel = std::exchange(other.m_cancel, nullptr);
    }
    return *this;
}

void TDesktopSubscription::Reset() {
    // m_cancel is cleared before the cancel runs, so a cancel that leads back into Reset finds
    // nothing left to run.
    if (auto cancel = std::exchange(m_cancel, nullptr))
        cancel();
}

TDesktopSubscription TDesktopSubscription::All(std::vector<TDesktopSubscription> subscriptions) {
    // std::function wants a copyable target.
    auto held = std::make_shared<std::vector<TDesktopSubscription>>(std::move(subscriptions));
    return TDesktopSubscription([held] { held->clear(); });
}

// The list is shared so that subscriptions can hold it weakly.
TDesktopEvents::TDesktopEvents(std::uint8_t xfixesFirstEvent)
    : m_entries(std::make_shared<std::vector<TEntry>>())
    , m_xfixesFirstEvent(xfixesFirstEvent) {}

TDesktopEvents::~TDesktopEvents() = default;

TDesktopSubscription TDesktopEvents::OnProperty(TNativeId window, TNativeId property,
                                                std::function<void()> handler) {
    return Add(TKind::Property, window, property, std::move(handler));
}

TDesktopSubscription TDesktopEvents::OnConfigure(TNativeId window, std::function<void()> handler) {
    return Add(TKind::Configure, window, 0, std::move(handler));
}

TDesktopSubscription TDesktopEvents::OnSelectionOwner(TNativeId selection,
                                                      std::function<void()> handler) {
    return Add(TKind::Selection, 0, selection, std::move(handler));
}

TDesktopSubscription TDesktopEvents::Add(TKind kind, TNativeId window, TNativeId atom,
                                         std::function<void()> handler) {
    // Ids start at 1 and only grow, and none is reused. A cancel therefore removes only its own
    // entry, whatever was added or removed before it.
    const std::uint64_t id = m_nextId++;
    m_entries->push_back(TEntry{id, kind, window, atom, std::move(handler)});
    // Once the dispatcher is gone, lock fails and the cancel does nothing.
    return TDesktopSubscription([weak = std::weak_ptr<std::vector<TEntry>>(m_entries), id] {
        if (const auto entries = weak.lock())
            entries->erase(std::remove_if(entries->begin(), entries->end(),
                                          [id](const TEntry& e) { return e.Id == id; }),
                           entries->end());
    });
}

// The handlers run one by one from a list of ids taken first: a handler may change the
// subscriptions, and one cancelled meanwhile is not called.
void TDesktopEvents::Notify(TKind kind, TNativeId window, TNativeId atom) {
    std::vector<std::uint64_t> due;
    // The match is exact: selection entries carry window 0, and configure entries carry atom 0.
    for (const TEntry& e : *m_entries)
        if (e.Kind == kind && e.Window == window && e.Atom == atom)
            due.push_back(e.Id);
    // The local share keeps the list alive while handlers run, even if one of them destroys the
    // dispatcher.
    const auto entries = m_entries;
    for (const std::uint64_t id : due) {
        // Each id is looked up afresh, because a handler may add or remove entries, which moves
        // the others in the vector.
        const auto found = std::find_if(entries->begin(), entries->end(),
                                        [id](const TEntry& e) { return e.Id == id; });
        if (found == entries->end())
            continue;
        // A copy: the handler may unsubscribe itself, which destroys the entry's own.
        const std::function<void()> handler = found->Handler;
        handler();
    }
}

#if defined(QUORVANE_HAVE_XCB)

void TDesktopEvents::Dispatch(const void* message) {
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event that another client sent through SendEvent. Masking it off
    // dispatches such events like the server's own.
    const std::uint8_t type = event->response_type & 0x7F;
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto* e = static_cast<const xcb_property_notify_event_t*>(message);
        Notify(TKind::Property, e->window, e->atom);
    } else if (type == XCB_CONFIGURE_NOTIFY) {
        const auto* e = static_cast<const xcb_configure_notify_event_t*>(message);
        Notify(TKind::Configure, e->window, 0);
    } else if (m_xfixesFirstEvent != 0 &&
               type == m_xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto* e = static_cast<const xcb_xfixes_selection_notify_event_t*>(message);
        Notify(TKind::Selection, 0, e->selection);
    }
}

#else

// Without xcb there is nothing to decode, so every event is ignored.
void TDesktopEvents::Dispatch(const void*) {}

#endif
