// SPDX-License-Identifier: GPL-3.0-or-later

// Keeping windows on top under a real window manager (openbox on Xvfb): the windows are raised
// when another window comes above them, and re-asserting a stacking that is already right sends
// nothing to the X server.
#include "Eventually.hpp"
#include "StayOnTop.hpp"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

using quorvane::testing::Eventually;

namespace {

xcb_connection_t* Connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The sequence number of a request that costs the server nothing: two of them tell how many
// requests the program sent in between.
unsigned RequestNumber() {
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(Connection());
    xcb_discard_reply(Connection(), cookie.sequence);
    return cookie.sequence;
}

// The window manager's stacking order, the lowest first.
std::vector<xcb_window_t> Stacking() {
    xcb_connection_t* c = Connection();
    static const char name[] = "_NET_CLIENT_LIST_STACKING";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1024), nullptr);
    const auto* begin = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::vector<xcb_window_t> order(begin, begin + xcb_get_property_value_length(reply) / 4);
    std::free(reply);
    std::free(atom);
    return order;
}

bool OnTopInOrder(const std::vector<QWidget*>& windows) {
    const std::vector<xcb_window_t> order = Stacking();
    if (order.size() < windows.size())
        return false;
    auto at = order.end() - static_cast<std::ptrdiff_t>(windows.size());
    for (QWidget* window : windows)
        if (*at++ != static_cast<xcb_window_t>(window->winId()))
            return false;
    return true;
}

std::unique_ptr<QWidget> TopmostWindow(Qt::WindowFlags kind, const QRect& bounds) {
    auto window = std::make_unique<QWidget>(nullptr, kind | Qt::WindowStaysOnTopHint);
    window->setGeometry(bounds);
    window->show();
    return window;
}

// Re-asserts the stacking as the control window's timer does, every 100 ms, until it holds.
::testing::AssertionResult UntilOnTop(TStackingKeeper& keeper,
                                      const std::vector<QWidget*>& windows) {
    return Eventually(
        [&] {
            keeper.Raise(windows);
            QTest::qWait(100);
            return OnTopInOrder(windows);
        },
        20000);
}

TEST(StackingKeeper, RaisesOnlyWhenAnotherWindowCameAbove) {
    TStackingKeeper keeper;
    auto display = TopmostWindow(Qt::Tool, QRect(100, 100, 500, 300));
    auto control = TopmostWindow(Qt::Window, QRect(150, 150, 300, 200));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(display.get()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(control.get()));
    const std::vector<QWidget*> ours{display.get(), control.get()};
    ASSERT_TRUE(UntilOnTop(keeper, ours));

    // Ten assertions of a stacking that holds: no raise, not one request to the X server.
    QTest::qWait(300);
    keeper.Raise(ours);
    const int raises = keeper.Raises();
    const unsigned before = RequestNumber();
    for (int i = 0; i < 10; ++i) {
        keeper.Raise(ours);
        QTest::qWait(20);
    }
    const unsigned after = RequestNumber();
    EXPECT_EQ(keeper.Raises(), raises);
    EXPECT_EQ(after - before - 1, 0u);

    // Another topmost window comes up over them: the next assertions put it back under, once.
    auto other = TopmostWindow(Qt::Window, QRect(120, 120, 400, 300));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
    ASSERT_TRUE(Eventually([&] { return !OnTopInOrder(ours); }));
    ASSERT_TRUE(UntilOnTop(keeper, ours));
    EXPECT_GT(keeper.Raises(), raises);
    QTest::qWait(300);
    keeper.Raise(ours);
    const int settled = keeper.Raises();
    for (int i = 0; i < 10; ++i) {
        keeper.Raise(ours);
        QTest::qWait(20);
    }
    EXPECT_EQ(keeper.Raises(), settled);
    EXPECT_TRUE(OnTopInOrder(ours));

    // The operator's window alone is asked for: it is the topmost one, nothing to do.
    const unsigned alone = RequestNumber();
    keeper.Raise({control.get()});
    EXPECT_EQ(keeper.Raises(), settled);
    EXPECT_LE(RequestNumber() - alone - 1, 1u); // at most one read of the order
}

} // namespace
