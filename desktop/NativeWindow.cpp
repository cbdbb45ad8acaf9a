// SPDX-License-Identifier: GPL-3.0-or-later

#include "NativeWindow.hpp"

#include <QGuiApplication>
#include <QWindow>

#if defined(QUORVANE_HAVE_XCB) && QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name, std::size_t length) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(length), name),
        nullptr));
    return reply ? reply->atom : XCB_NONE;
}

} // namespace

std::optional<QMargins> NativeFrameExtents(const QWindow& window) {
    xcb_connection_t* connection = Connection();
    if (!connection || !window.handle())
        return std::nullopt;
    static const char name[] = "_NET_FRAME_EXTENTS";
    const xcb_atom_t atom = Atom(connection, name, sizeof name - 1);
    if (atom == XCB_NONE)
        return std::nullopt;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.winId()), atom,
                         XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    // Left, right, top, bottom.
    const auto* e = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return QMargins(static_cast<int>(e[0]), static_cast<int>(e[2]), static_cast<int>(e[1]),
                    static_cast<int>(e[3]));
}

std::optional<QRect> NativeClientGeometry(const QWindow& window) {
    xcb_connection_t* connection = Connection();
    if (!connection || !window.handle())
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!geometry)
        return std::nullopt;
    const Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr));
    if (!origin)
        return std::nullopt;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

bool NativeConfigure(const QWindow& window, const QRect& outer, const QMargins& frame,
                     const QSize& clientSize) {
    xcb_connection_t* connection = Connection();
    if (!connection || !window.handle())
        return false;
    const auto id = static_cast<xcb_window_t>(window.winId());
    // WM_NORMAL_HINTS: 18 cardinals, the flags first and the gravity last.
    constexpr std::uint32_t kGravityGiven = 1u << 9;
    constexpr std::uint32_t kStaticGravity = 10;
    const Reply<xcb_get_property_reply_t> hints(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, id, XCB_ATOM_WM_NORMAL_HINTS,
                                                XCB_ATOM_WM_SIZE_HINTS, 0, 18),
                               nullptr));
    bool staticGravity = false;
    if (hints && hints->format == 32 && xcb_get_property_value_length(hints.get()) >= 18 * 4) {
        const auto* h = static_cast<const std::uint32_t*>(xcb_get_property_value(hints.get()));
        staticGravity = (h[0] & kGravityGiven) && h[17] == kStaticGravity;
    }
    const QPoint at =
        staticGravity ? outer.topLeft() + QPoint(frame.left(), frame.top()) : outer.topLeft();
    const std::uint32_t values[] = {static_cast<std::uint32_t>(at.x()),
                                    static_cast<std::uint32_t>(at.y()),
                                    static_cast<std::uint32_t>(std::max(1, clientSize.width())),
                                    static_cast<std::uint32_t>(std::max(1, clientSize.height()))};
    xcb_configure_window(connection, id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(connection);
    return true;
}

void NativeForgetFrameExtents(const QWindow& window) {
    xcb_connection_t* connection = Connection();
    if (!connection || !window.handle())
        return;
    static const char name[] = "_NET_FRAME_EXTENTS";
    const xcb_atom_t atom = Atom(connection, name, sizeof name - 1);
    if (atom == XCB_NONE)
        return;
    xcb_delete_property(connection, static_cast<xcb_window_t>(window.winId()), atom);
    xcb_flush(connection);
}

void SetNativeWindowType(QWindow& window, const char* type) {
    xcb_connection_t* connection = Connection();
    if (!connection || !window.handle())
        return;
    static const char name[] = "_NET_WM_WINDOW_TYPE";
    const xcb_atom_t property = Atom(connection, name, sizeof name - 1);
    const xcb_atom_t value = Atom(connection, type, std::strlen(type));
    if (property == XCB_NONE || value == XCB_NONE)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window.winId()), property, XCB_ATOM_ATOM, 32, 1,
                        &value);
    xcb_flush(connection);
}

bool NativeKeyIsDown(std::uint32_t nativeScanCode) {
    xcb_connection_t* connection = Connection();
    if (!connection || nativeScanCode == 0 || nativeScanCode > 255)
        return false;
    const Reply<xcb_query_keymap_reply_t> reply(
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr));
    if (!reply)
        return false;
    return (reply->keys[nativeScanCode / 8] >> (nativeScanCode % 8)) & 1u;
}

#else

std::optional<QMargins> NativeFrameExtents(const QWindow&) {
    return std::nullopt;
}

std::optional<QRect> NativeClientGeometry(const QWindow&) {
    return std::nullopt;
}

bool NativeConfigure(const QWindow&, const QRect&, const QMargins&, const QSize&) {
    return false;
}

void NativeForgetFrameExtents(const QWindow&) {}

void SetNativeWindowType(QWindow&, const char*) {}

bool NativeKeyIsDown(std::uint32_t) {
    return false;
}

#endif
