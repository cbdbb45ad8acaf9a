// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DesktopEvents.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct xcb_connection_t;

// The program's one way to the X server: the atoms it names, interned once and kept; the
// properties it reads; the selections it watches; and the server's events, handed to whoever
// subscribed to them (see TDesktopEvents). Where Qt does not run on X11 (Wayland, offscreen)
// the application's connection knows nothing and every request does nothing. UI thread only.
class TDesktopConnection {
public:
    virtual ~TDesktopConnection() = default;

    // The application's connection, made on first use and gone with the application; one that
    // knows nothing while there is no application.
    static TDesktopConnection& Application();

    // Qt's xcb connection, for the X11 code of this folder; null where there is none.
    virtual xcb_connection_t* Native() const = 0;
    // The atom of this name, asked of the server only the first time; 0 where there is none.
    virtual TNativeId Atom(std::string_view name) = 0;
    // The root windows, one per screen, in the screens' order.
    virtual std::vector<TNativeId> Roots() const = 0;
    // A property of 32-bit values of this type (0 for any type), up to `length` of them; nothing
    // where the window has no such property.
    virtual std::optional<std::vector<std::uint32_t>>
    Property(TNativeId window, TNativeId property, TNativeId type, std::uint32_t length) = 0;
    // The owner of each of these selections, in their order (0 for none), in one round trip.
    virtual std::vector<TNativeId> SelectionOwners(const std::vector<TNativeId>& selections) = 0;
    // Has the server report every change of the selection's owner (XFixes), from now on.
    virtual void WatchSelection(TNativeId selection) = 0;

    TDesktopEvents& Events() { return m_events; }

protected:
    explicit TDesktopConnection(std::uint8_t xfixesFirstEvent)
        : m_events(xfixesFirstEvent) {}

private:
    TDesktopEvents m_events;
};
