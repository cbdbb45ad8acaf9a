// SPDX-License-Identifier: GPL-3.0-or-later
// How long after a placement a window stands where it was asked, under a real window manager:
// a window is shown and placed at once, before the manager has framed it, as the display window
// is at start. The time runs until the X server has the window's frame at the wanted place (read
// straight from the server each millisecond: the client area's root position less the frame that
// the manager states). Then the window's decorations are switched off and on again, in place,
// without telling the placement: only the manager's new frame can tell it to place the window
// anew, and the time runs until the frame stands at the wanted place again. Run under Xvfb with
// a window manager (placement-bench.sh does).
// Usage: PlacementBench [rounds]

#include "StayOnTop.hpp"
#include "WindowPlacement.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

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
    auto* where =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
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
    } else {
        frame = client; // no frame stated: none
    }
    std::free(reply);
    return frame;
}

struct TServer {
    xcb_connection_t* Connection;
    xcb_window_t Root;
    xcb_atom_t Extents;
};

// Steps the event loop until the window's frame has stood at `wanted` for 300 ms; returns the
// milliseconds from `clock`'s start until it first stood there for good, or -1 after 3 s.
double TimeUntilPlaced(const TServer& x, const QElapsedTimer& clock, QWidget& window,
                       const QPoint& wanted) {
    double settled = -1;
    while (clock.elapsed() < 3000) {
        QApplication::processEvents(QEventLoop::AllEvents, 1);
        const auto frame = ServerFramePosition(x.Connection, x.Root,
                                               static_cast<xcb_window_t>(window.winId()), x.Extents);
        if (frame != wanted)
            settled = -1;
        else if (settled < 0)
            settled = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        if (settled >= 0 && static_cast<double>(clock.elapsed()) > settled + 300)
            return settled;
        QThread::usleep(500);
    }
    return -1;
}

void Report(const char* what, std::vector<double> took, int unsettled) {
    std::sort(took.begin(), took.end());
    if (took.empty()) {
        std::printf("%s: never settled\n", what);
        return;
    }
    std::printf("%s: median %.1f ms, lowest %.1f ms, highest %.1f ms over %zu (%d did not settle "
                "within 3 s)\n",
                what, took[took.size() / 2], took.front(), took.back(), took.size(), unsettled);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    TServer x{xcb_connect(nullptr, nullptr), 0, 0};
    if (xcb_connection_has_error(x.Connection)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    x.Root = xcb_setup_roots_iterator(xcb_get_setup(x.Connection)).data->root;
    auto* atom = xcb_intern_atom_reply(
        x.Connection, xcb_intern_atom(x.Connection, 0, 18, "_NET_FRAME_EXTENTS"), nullptr);
    x.Extents = atom->atom;
    std::free(atom);

    std::vector<double> placed, redecorated;
    int placedUnsettled = 0, redecoratedUnsettled = 0;
    for (int round = 0; round < rounds; ++round) {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Placement %1").arg(round));
        TWindowPlacement placement(window, 0);
        const QRect wanted(200 + 10 * (round % 10), 150 + 10 * (round % 7), 640, 360);
        QElapsedTimer clock;
        clock.start();
        window.show();
        placement.PlaceOuter(wanted);
        const double first = TimeUntilPlaced(x, clock, window, wanted.topLeft());
        if (first < 0) {
            ++placedUnsettled;
            continue;
        }
        placed.push_back(first);
        for (const bool decorated : {false, true}) {
            clock.restart();
            SetWindowFlagInPlace(window, Qt::FramelessWindowHint, !decorated);
            const double again = TimeUntilPlaced(x, clock, window, wanted.topLeft());
            if (again < 0)
                ++redecoratedUnsettled;
            else
                redecorated.push_back(again);
        }
    }
    xcb_disconnect(x.Connection);
    Report("placed when shown", placed, placedUnsettled);
    Report("placed again after its decorations changed", redecorated, redecoratedUnsettled);
    return placed.empty() ? 1 : 0;
}
