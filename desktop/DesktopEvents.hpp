// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// An X resource id: a window or an atom. 0 is none.
using TNativeId = std::uint32_t;

// Keeps one handler subscribed; destroying it (or Reset) unsubscribes. An empty one holds
// nothing. Move-only.
class TDesktopSubscription {
public:
    TDesktopSubscription() = default;
    explicit TDesktopSubscription(std::function<void()> cancel);
    ~TDesktopSubscription();
    TDesktopSubscription(TDesktopSubscription&& other) noexcept;
    TDesktopSubscription& operator=(TDesktopSubscription&& other) noexcept;
    TDesktopSubscription(const TDesktopSubscription&) = delete;
    TDesktopSubscription& operator=(const TDesktopSubscription&) = delete;

    void Reset();
    // Whether it holds a subscription.
    explicit operator bool() const { return static_cast<bool>(m_cancel); }
    // One handle for several subscriptions, all cancelled together.
    static TDesktopSubscription All(std::vector<TDesktopSubscription> subscriptions);

private:
    std::function<void()> m_cancel;
};

// Hands the X server's announcements to whoever subscribed to them: a property of a window
// changed (PropertyNotify), a window's geometry changed (ConfigureNotify), a selection changed
// hands (XFixes SelectionNotify). The server only sends what some client selected: Qt selects
// property and structure changes of its own windows and of the root windows; selection owners
// are watched through TDesktopConnection::WatchSelection. A handler may subscribe and
// unsubscribe others, itself included. UI thread only.
class TDesktopEvents {
public:
    // `xfixesFirstEvent` is the first event code of the XFixes extension; 0 where it is missing.
    explicit TDesktopEvents(std::uint8_t xfixesFirstEvent = 0);
    ~TDesktopEvents();
    TDesktopEvents(const TDesktopEvents&) = delete;
    TDesktopEvents& operator=(const TDesktopEvents&) = delete;

    TDesktopSubscription OnProperty(TNativeId window, TNativeId property,
                                    std::function<void()> handler);
    TDesktopSubscription OnConfigure(TNativeId window, std::function<void()> handler);
    TDesktopSubscription OnSelectionOwner(TNativeId selection, std::function<void()> handler);

    // Passes one event (an xcb_generic_event_t) to its subscribers; never consumes it.
    void Dispatch(const void* event);

private:
    enum class TKind { Property, Configure, Selection };
    struct TEntry {
        std::uint64_t Id;
        TKind Kind;
        TNativeId Window;
        TNativeId Atom;
        std::function<void()> Handler;
    };
    TDesktopSubscription Add(TKind kind, TNativeId window, TNativeId atom,
                             std::function<void()> handler);
    void Notify(TKind kind, TNativeId window, TNativeId atom);

    // Held weakly by the subscriptions, so one that outlives the dispatcher cancels nothing.
    std::shared_ptr<std::vector<TEntry>> m_entries;
    std::uint64_t m_nextId = 1;
    std::uint8_t m_xfixesFirstEvent;
};
