// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowShape.hpp"

#include <QWindow>

#if defined(QUORVANE_HAVE_XCB_SHAPE) && QT_CONFIG(xcb)
#include "DesktopConnection.hpp"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace {

// Null where the program has no X connection; every function below then does nothing or answers
// false.
xcb_connection_t* Connection() {
    return TDesktopConnection::Application().Native();
}

// The window's X id; winId() creates the native window where it has none yet.
xcb_window_t Native(QWindow& window) {
    return static_cast<xcb_window_t>(window.winId());
}

} // namespace

// Reads libxcb's reply to its query for the SHAPE extension; `present` says whether the server has
// it.
bool WindowShapesAvailable() {
    xcb_connection_t* connection = Connection();
    if (!connection)
        return false;
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    return shape && shape->present;
}

// Replaces the window's bounding shape with the union of the rectangles, in the window's own
// coordinates; an empty list leaves nothing of the window shown.
void SetWindowShape(QWindow& window, const std::vector<QRect>& rectangles) {
    xcb_connection_t* connection = Connection();
    if (!connection || !WindowShapesAvailable())
        return;
    std::vector<xcb_rectangle_t> native;
    native.reserve(rectangles.size());
    for (const QRect& r : rectangles)
        native.push_back({static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                          static_cast<std::uint16_t>(r.width()),
                          static_cast<std::uint16_t>(r.height())});
    // The input shape follows the bounding one: clicks on the cut-away parts go to the desktop.
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                         XCB_CLIP_ORDERING_UNSORTED, Native(window), 0, 0,
                         static_cast<std::uint32_t>(native.size()), native.data());
    // Sends the request now rather than leaving it in libxcb's buffer.
    xcb_flush(connection);
}

// Setting the bounding mask to no pixmap takes the shape off, so the whole rectangle of the window
// shows again.
void ClearWindowShape(QWindow& window) {
    xcb_connection_t* connection = Connection();
    if (!connection || !WindowShapesAvailable())
        return;
    xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, Native(window), 0, 0,
                   XCB_PIXMAP_NONE);
    xcb_flush(connection);
}

// Waits for the server's answer about the shape extents; a failed request gives no reply and
// counts as unshaped, and the reply libxcb allocated is freed.
bool WindowIsShaped(QWindow& window) {
    xcb_connection_t* connection = Connection();
    if (!connection || !WindowShapesAvailable())
        return false;
    std::unique_ptr<xcb_shape_query_extents_reply_t, decltype(&std::free)> reply(
        xcb_shape_query_extents_reply(connection,
                                      xcb_shape_query_extents(connection, Native(window)), nullptr),
        &std::free);
    return reply && reply->bounding_shaped;
}

#else

// Without the shape extension built in, shapes are never available and setting or clearing them
// does nothing.
bool WindowShapesAvailable() {
    return false;
}

void SetWindowShape(QWindow&, const std::vector<QRect>&) {}

void ClearWindowShape(QWindow&) {}

bool WindowIsShaped(QWindow&) {
    return false;
}

#endif
