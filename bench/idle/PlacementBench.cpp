// SPDX-License-Identifier: GPL-3.0-or-later
// How long after a placement a window stands where it was asked, under a real window manager:
// a window is shown and placed at once, before the manager has framed it, as the display window
// is at start. The time runs until the X server has the window's frame at the wanted place (read
// straight from the server each millisecond: the client area's root position less the frame that
// the manager states). Run under Xvfb with a window manager (placement-bench.sh does).
// Usage: PlacementBench [rounds]

#include "WindowPlacement.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// Where the X server has the window's frame now: its client area's position on the root window
// less the frame's left and top edges as the window manager states them.
std::optional<QPoint> ServerFramePosition(xcb_connection_t* c, xcb_window_t root, xcb_window_t w,
                                          xcb_atom_t extents) {
    auto* where = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0),
                                                  nullptr);
    if (!where)
        return std::nullopt;
    const QPoint client(where->dst_x, where->dst_y);
    std::free(where);
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<QPoint> frame;
    if (xcb_get_property_value_length(reply) == 16) {
        const auto* e = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        frame = client - QPoint(static_cast<int>(e[0]), static_cast<int>(e[2]));
    }
    std::free(reply);
    return frame;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, 18, "_NET_FRAME_EXTENTS"), nullptr);
    const xcb_atom_t extents = atom->atom;
    std::free(atom);

    std::vector<double> took;
    int unsettled = 0;
    for (int round = 0; round < rounds; ++round) {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Placement %1").arg(round));
        TWindowPlacement placement(window, 0);
        const QRect wanted(200 + 10 * (round % 10), 150 + 10 * (round % 7), 640, 360);
        QElapsedTimer clock;
        clock.start();
        window.show();
        placement.PlaceOuter(wanted);
        double settled = -1; // ms; -1 while the window is not where it was asked
        while (clock.elapsed() < 3000) {
            app.processEvents(QEventLoop::AllEvents, 1);
            const auto frame = ServerFramePosition(c, root, static_cast<xcb_window_t>(window.winId()),
                                                   extents);
            if (frame != wanted.topLeft())
                settled = -1;
            else if (settled < 0)
                settled = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            // Settled means it stays: still there 300 ms later.
            if (settled >= 0 && static_cast<double>(clock.elapsed()) > settled + 300)
                break;
            QThread::usleep(500);
        }
        if (settled >= 0)
            took.push_back(settled);
        else
            ++unsettled;
    }
    xcb_disconnect(c);
    std::sort(took.begin(), took.end());
    if (took.empty()) {
        std::printf("no placement settled in %d rounds\n", rounds);
        return 1;
    }
    std::printf("placement settled: median %.1f ms, lowest %.1f ms, highest %.1f ms over %zu "
                "rounds (%d did not settle within 3 s)\n",
                took[took.size() / 2], took.front(), took.back(), took.size(), unsettled);
    return 0;
}
