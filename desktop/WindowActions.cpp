// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowActions.hpp"

#include <QGuiApplication>
#include <QWidget>

#if defined(QUORVANE_HAVE_XCB) && QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

} // namespace

std::optional<bool> FullScreenAllowed(const QWidget& window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t actions = Atom(connection, "_NET_WM_ALLOWED_ACTIONS");
    const xcb_atom_t fullScreen = Atom(connection, "_NET_WM_ACTION_FULLSCREEN");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.winId()), actions,
                         XCB_ATOM_ATOM, 0, 64),
        nullptr);
    std::optional<bool> allowed;
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        allowed = false;
        for (int i = 0; i < count; ++i)
            allowed = *allowed || atoms[i] == fullScreen;
    }
    std::free(reply);
    return allowed;
}

#else

std::optional<bool> FullScreenAllowed(const QWidget&) {
    return std::nullopt;
}

#endif
