// SPDX-License-Identifier: GPL-3.0-or-later

// Which subscriber hears which X event, on events made here: no X server needed.
#include "DesktopEvents.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace {

// Every dispatcher here is built with this as XFixes's first event code, and Selection sets
// response_type to this plus the XFixes event number, so the two must agree.
constexpr std::uint8_t kXFixesFirstEvent = 87;
constexpr TNativeId kWindow = 0x400001, kOtherWindow = 0x400002;
// kFrame serves both as a property atom and, in HeardBy, as a selection atom, so an event routed
// by the wrong table shows up as the wrong letter.
constexpr TNativeId kFrame = 300, kState = 301;

// Every event the server sends is 32 bytes.
struct TEvent {
    // Zero-filled, so fields an event helper leaves unset read as zero; the alignment lets the
    // buffer be viewed as any xcb event struct.
    alignas(8) unsigned char Bytes[32] = {};
};

// With sent, the high bit 0x80 of response_type is set, as X does for events delivered through
// SendEvent; the matching case expects "F", so that bit must not change the routing.
TEvent Property(TNativeId window, TNativeId atom, bool sent = false) {
    xcb_property_notify_event_t e{};
    e.response_type = XCB_PROPERTY_NOTIFY | (sent ? 0x80 : 0);
    e.window = window;
    e.atom = atom;
    TEvent event;
    std::memcpy(event.Bytes, &e, sizeof e);
    return event;
}

// Sets both event and window to the same id, so the case holds whichever of the two fields the
// dispatcher reads.
TEvent Configure(TNativeId window) {
    xcb_configure_notify_event_t e{};
    e.response_type = XCB_CONFIGURE_NOTIFY;
    e.event = window;
    e.window = window;
    TEvent event;
    std::memcpy(event.Bytes, &e, sizeof e);
    return event;
}

// The default code gives response_type 87 + XCB_XFIXES_SELECTION_NOTIFY (0) = 87; passing
// XCB_XFIXES_CURSOR_NOTIFY (1) gives 88, which must reach no selection subscriber.
TEvent Selection(TNativeId selection, std::uint8_t code = XCB_XFIXES_SELECTION_NOTIFY) {
    xcb_xfixes_selection_notify_event_t e{};
    e.response_type = static_cast<std::uint8_t>(kXFixesFirstEvent + code);
    e.window = kWindow;
    e.selection = selection;
    TEvent event;
    std::memcpy(event.Bytes, &e, sizeof e);
    return event;
}

TEvent Expose(TNativeId window) {
    xcb_expose_event_t e{};
    e.response_type = XCB_EXPOSE;
    e.window = window;
    TEvent event;
    std::memcpy(event.Bytes, &e, sizeof e);
    return event;
}

struct TDispatchCase {
    const char* Name;
    TEvent Event;
    std::string Heard;
};

// The subscribers, each a letter: a window's frame (F) and state (S), another window's frame
// (O), the window's geometry (G), the selection named like the frame property (C).
std::string HeardBy(const TEvent& event) {
    // A fresh dispatcher for each call, so no subscription carries over from one case to the next.
    TDesktopEvents events(kXFixesFirstEvent);
    std::string heard;
    // hear('F') yields a handler that appends 'F', so the returned string lists the handlers run,
    // in the order they ran.
    const auto hear = [&heard](char who) { return [&heard, who] { heard += who; }; };
    // The handles are kept in this array until the function returns, because a subscription ends
    // with its handle.
    const TDesktopSubscription subscriptions[] = {
        events.OnProperty(kWindow, kFrame, hear('F')),
        events.OnProperty(kWindow, kState, hear('S')),
        events.OnProperty(kOtherWindow, kFrame, hear('O')),
        events.OnConfigure(kWindow, hear('G')),
        events.OnSelectionOwner(kFrame, hear('C')),
    };
    events.Dispatch(event.Bytes);
    return heard;
}

TEST(DesktopEventsTest, EachEventReachesExactlyItsSubscribers) {
    const TDispatchCase cases[] = {
        {"a property change reaches the window's subscriber of that property",
         Property(kWindow, kFrame), "F"},
        {"another property of the same window reaches its own subscriber",
         Property(kWindow, kState), "S"},
        {"the same property of another window reaches that window's subscriber",
         Property(kOtherWindow, kFrame), "O"},
        {"a property nobody watches reaches nobody", Property(kWindow, 999), ""},
        {"a property of a window nobody watches reaches nobody", Property(0x400009, kFrame), ""},
        {"an event sent by another client counts as the server's own",
         Property(kWindow, kFrame, true), "F"},
        {"a geometry change reaches the window's geometry subscriber only", Configure(kWindow),
         "G"},
        {"a geometry change of another window reaches nobody", Configure(kOtherWindow), ""},
        {"a new selection owner reaches the selection's subscriber, not the property's",
         Selection(kFrame), "C"},
        {"another selection reaches nobody", Selection(kState), ""},
        {"XFixes's cursor event is no selection event", Selection(kFrame, XCB_XFIXES_CURSOR_NOTIFY),
         ""},
        {"an event of another kind reaches nobody", Expose(kWindow), ""},
    };
    // Each case runs in its own HeardBy call, so one case's subscribers never hear another case's
    // event.
    for (const TDispatchCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(HeardBy(c.Event), c.Heard);
    }
}

TEST(DesktopEventsTest, WithoutXFixesNoEventIsTakenForASelectionEvent) {
    // A first event code of 0 means XFixes is not available.
    TDesktopEvents events(0);
    int heard = 0;
    // The handle is kept in a named variable so that the subscription lasts through the Dispatch
    // below.
    const auto selection = events.OnSelectionOwner(0, [&heard] { ++heard; });
    // Event code 0 is an error reply; with no XFixes the selection code would be 0 too.
    TEvent error;
    events.Dispatch(error.Bytes);
    EXPECT_EQ(heard, 0);
}

// Three dispatches of one event: keep hears all 3; drop hears 1 because it is reset after the
// first; moved hears 2 because `to` is emptied only before the third.
TEST(DesktopEventsTest, ASubscriptionEndsWithItsHandle) {
    TDesktopEvents events(kXFixesFirstEvent);
    int kept = 0, dropped = 0, moved = 0;
    const TEvent frame = Property(kWindow, kFrame);
    const auto keep = events.OnProperty(kWindow, kFrame, [&kept] { ++kept; });
    std::optional<TDesktopSubscription> drop =
        events.OnProperty(kWindow, kFrame, [&dropped] { ++dropped; });
    TDesktopSubscription from = events.OnProperty(kWindow, kFrame, [&moved] { ++moved; });
    TDesktopSubscription to = std::move(from);
    // Resetting the moved-from handle must leave untouched the subscription that `to` now holds.
    from.Reset();
    events.Dispatch(frame.Bytes);
    drop.reset();
    events.Dispatch(frame.Bytes);
    // Assigning an empty handle ends the subscription the handle held before.
    to = TDesktopSubscription();
    events.Dispatch(frame.Bytes);
    EXPECT_EQ(kept, 3);
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(moved, 2) << "a moved handle keeps the subscription, and only it ends it";
}

TEST(DesktopEventsTest, AHandlerMayEndSubscriptionsWhileTheEventIsDispatched) {
    TDesktopEvents events(kXFixesFirstEvent);
    std::string heard;
    TDesktopSubscription first, second;
    // The first ends both: itself while it runs, and the second before its turn.
    first = events.OnProperty(kWindow, kFrame, [&] {
        heard += '1';
        first.Reset();
        second.Reset();
    });
    second = events.OnProperty(kWindow, kFrame, [&] { heard += '2'; });
    const TEvent frame = Property(kWindow, kFrame);
    events.Dispatch(frame.Bytes);
    events.Dispatch(frame.Bytes);
    // The second handler never runs: it was ended during the first dispatch, before its turn, and
    // the second dispatch finds both subscriptions already ended.
    EXPECT_EQ(heard, "1");
}

// The dispatcher is destroyed first; resetting the surviving handle afterwards must not touch it,
// and the test passes as long as that does not crash.
TEST(DesktopEventsTest, AHandleThatOutlivesItsDispatcherEndsNothing) {
    TDesktopSubscription survivor;
    {
        TDesktopEvents events(kXFixesFirstEvent);
        survivor = events.OnConfigure(kWindow, [] {});
    }
    survivor.Reset();
    SUCCEED();
}

} // namespace
