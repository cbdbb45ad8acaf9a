// SPDX-License-Identifier: GPL-3.0-or-later

#include "StayOnTop.hpp"

#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// ApplyStayOnTop returns true only when it changed the flag; asking again for the state already in
// place returns false.
TEST(StayOnTop, ChangesTheFlagOnlyWhenTheWantedStateDiffers) {
    QWidget window(nullptr, Qt::Tool);
    window.setGeometry(60, 70, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Saved to show later that the native window was not re-created.
    const WId native = window.winId();

    EXPECT_TRUE(ApplyStayOnTop(window, true));
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window.windowHandle()->flags() & Qt::WindowStaysOnTopHint); // the native window
    EXPECT_FALSE(ApplyStayOnTop(window, true));

    // Done in place: the window is neither hidden nor re-created nor moved.
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.winId(), native);
    EXPECT_EQ(window.geometry(), QRect(60, 70, 300, 200));
    // WindowType_Mask keeps only the window-type bits, so this checks that the Tool type survives
    // the flag change.
    EXPECT_EQ(window.windowFlags() & Qt::WindowType_Mask, Qt::Tool);

    EXPECT_TRUE(ApplyStayOnTop(window, false));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(ApplyStayOnTop(window, false));
}

// Changing the flag must not bring the window back to its normal size.
TEST(StayOnTop, AMaximisedWindowStaysMaximised) {
    QWidget window;
    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ApplyStayOnTop(window, true);
    EXPECT_TRUE(window.isMaximized());
    EXPECT_TRUE(window.isVisible());
}

// Before show there is no native window yet; the flag set on the widget must appear on the native
// window that show creates.
TEST(StayOnTop, AWindowNotYetShownTakesTheFlagForItsCreation) {
    QWidget window;
    EXPECT_TRUE(ApplyStayOnTop(window, true));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
}

} // namespace
