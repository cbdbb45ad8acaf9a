// SPDX-License-Identifier: GPL-3.0-or-later

#include "NativeWindow.hpp"

#include "DesktopConnection.hpp"

#include <QWindow>

#if defined(QUORVANE_HAVE_XCB) && QT_CONFIG(xcb)
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

// xcb replies are allocated with malloc and must be released with free.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

// On xcb, winId is the X window id; it is narrowed to the 32 bits of an X resource id.
TNativeId Id(const QWindow& window) {
    return static_cast<TNativeId>(window.winId());
}

} // namespace

std::optional<QMargins> NativeFrameExtents(const QWindow& window) {
    TDesktopConnection& x = TDesktopConnection::Application();
    // Only a window that already has a native handle is queried.
    if (!x.Native() || !window.handle())
        return std::nullopt;
    const auto e = x.Property(Id(window), x.Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
    // Anything but exactly four values counts as unknown. Extents of {4, 4, 24, 4} give
    // QMargins(4, 24, 4, 4), with left 4, top 24, right 4 and bottom 4.
    if (!e || e->size() != 4)
        return std::nullopt;
    // Left, right, top, bottom.
    return QMargins(static_cast<int>((*e)[0]), static_cast<int>((*e)[2]), static_cast<int>((*e)[1]),
                    static_cast<int>((*e)[3]));
}

// Both requests go out before either answer is awaited: one round trip where the window lies
// on the first screen, as nearly every one does.
std::optional<QRect> NativeClientGeometry(const QWindow& window) {
    TDesktopConnection& x = TDesktopConnection::Application();
    xcb_connection_t* connection = x.Native();
    if (!connection || !window.handle())
        return std::nullopt;
    const TNativeId id = Id(window);
    const TNativeId firstRoot = x.Roots().front();
    const auto geometryCookie = xcb_get_geometry(connection, id);
    // Translating the window's point (0, 0) into root coordinates gives the client area's top-left
    // on the screen.
    const auto originCookie = xcb_translate_coordinates(connection, id, firstRoot, 0, 0);
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, geometryCookie, nullptr));
    Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(connection, originCookie, nullptr));
    // Without the geometry there is no size, so the whole answer is dropped.
    if (!geometry)
        return std::nullopt;
    // For a window on another screen, the translation against the first root cannot be used. It is
    // asked again against the window's own root, which costs a second round trip.
    if (geometry->root != firstRoot)
        origin.reset(xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0), nullptr));
    if (!origin)
        return std::nullopt;
    // The size is the inside of the window, as the geometry reply gives it.
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

bool NativeConfigure(const QWindow& window, const QRect& outer, const QMargins& frame,
                     const QSize& clientSize) {
    TDesktopConnection& x = TDesktopConnection::Application();
    xcb_connection_t* connection = x.Native();
    if (!connection || !window.handle())
        return false;
    const TNativeId id = Id(window);
    // WM_NORMAL_HINTS: 18 cardinals, the flags first and the gravity last.
    constexpr std::uint32_t kGravityGiven = 1u << 9;
    // StaticGravity is 10 in the size hints. The flag bit means the window states its gravity.
    constexpr std::uint32_t kStaticGravity = 10;
    const auto hints = x.Property(id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
    // This holds only if all 18 values are there, the flag says a gravity is given, and the last
    // value is static.
    const bool staticGravity = hints && hints->size() >= 18 && ((*hints)[0] & kGravityGiven) &&
                               (*hints)[17] == kStaticGravity;
    // With static gravity the position names the client's own top-left, so the frame's left and
    // top are added: an outer top-left of (100, 50) with a frame of left 4 and top 24 puts the
    // client at (104, 74). Otherwise the position is the frame's.
    const QPoint at =
        staticGravity ? outer.topLeft() + QPoint(frame.left(), frame.top()) : outer.topLeft();
    // X refuses a width or height of 0, so each is kept at least 1.
    const std::uint32_t values[] = {static_cast<std::uint32_t>(at.x()),
                                    static_cast<std::uint32_t>(at.y()),
                                    static_cast<std::uint32_t>(std::max(1, clientSize.width())),
                                    static_cast<std::uint32_t>(std::max(1, clientSize.height()))};
    xcb_configure_window(connection, id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(connection);
    // True means the request was sent, not that the window manager followed it.
    return true;
}

void NativeForgetFrameExtents(const QWindow& window) {
    TDesktopConnection& x = TDesktopConnection::Application();
    xcb_connection_t* connection = x.Native();
    if (!connection || !window.handle())
        return;
    const TNativeId atom = x.Atom("_NET_FRAME_EXTENTS");
    // 0 comes back when the atom could not be interned.
    if (atom == XCB_NONE)
        return;
    // From now on NativeFrameExtents finds nothing until the window manager writes the property
    // again.
    xcb_delete_property(connection, Id(window), atom);
    xcb_flush(connection);
}

void SetNativeWindowType(QWindow& window, const char* type) {
    TDesktopConnection& x = TDesktopConnection::Application();
    xcb_connection_t* connection = x.Native();
    if (!connection || !window.handle())
        return;
    const TNativeId property = x.Atom("_NET_WM_WINDOW_TYPE");
    const TNativeId value = x.Atom(type);
    if (property == XCB_NONE || value == XCB_NONE)
        return;
    // REPLACE leaves the window with this one type as its whole list of types.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, Id(window), property, XCB_ATOM_ATOM, 32,
                        1, &value);
    xcb_flush(connection);
}

bool NativeKeyIsDown(std::uint32_t nativeScanCode) {
    xcb_connection_t* connection = TDesktopConnection::Application().Native();
    // The keymap holds 256 bits, one per key code, so only codes from 1 to 255 can be looked up.
    if (!connection || nativeScanCode == 0 || nativeScanCode > 255)
        return false;
    const Reply<xcb_query_keymap_reply_t> reply(
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr));
    if (!reply)
        return false;
    // The byte is the code divided by 8 and the bit is the remainder: code 38 reads bit 6 of byte
    // 4.
    return (reply->keys[nativeScanCode / 8] >> (nativeScanCode % 8)) & 1u;
}

#else

// Without X11 these learn nothing and do nothing, and they report false or nothing.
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
