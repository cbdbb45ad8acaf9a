// SPDX-License-Identifier: GPL-3.0-or-later

// A placed window under a real window manager (openbox on Xvfb) whose frame the manager changes
// without the placement asking for it: the program hears of the new frame from the X server and
// places the window again, with no timer of its own looking for it. Read back with xwininfo and
// xprop.
#include "Eventually.hpp"
#include "StayOnTop.hpp"
#include "WindowPlacement.hpp"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using quorvane::testing::Eventually;

namespace {

QString Tool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(u' ').toStdString();
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString Id(const QWidget& window) {
    return QString::number(window.winId());
}

// Left, right, top, bottom as the window manager states them; -1 each where it states none.
QMargins FrameExtents(const QWidget& window) {
    const QString text = Tool(QStringLiteral("xprop"), {QStringLiteral("-id"), Id(window),
                                                        QStringLiteral("_NET_FRAME_EXTENTS")});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"))
            .match(text);
    if (!m.hasMatch())
        return {-1, -1, -1, -1};
    return {m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(),
            m.captured(4).toInt()};
}

int Field(const QString& text, const char* label) {
    return QRegularExpression(QLatin1String(label) + QStringLiteral(":\\s*(-?\\d+)"))
        .match(text)
        .captured(1)
        .toInt();
}

QRect XOuterBounds(const QWidget& window) {
    const QString info = Tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), Id(window)});
    return QRect(Field(info, "Absolute upper-left X"), Field(info, "Absolute upper-left Y"),
                 Field(info, "Width"), Field(info, "Height"))
        .marginsAdded(FrameExtents(window));
}

int ActiveTimers(const QWidget& window) {
    int n = 0;
    for (const QTimer* timer : window.findChildren<QTimer*>())
        n += timer->isActive();
    return n;
}

TEST(FrameEventsTest, AFrameTheWindowManagerChangesOnItsOwnPlacesTheWindowAgain) {
    QWidget window;
    window.resize(300, 200);
    auto* placement = new TWindowPlacement(window, 10);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 10000));
    const QRect wanted(200, 150, 400, 300);
    placement->PlaceOuter(wanted);
    ASSERT_TRUE(Eventually([&] { return XOuterBounds(window) == wanted; }));
    // Once the window stands where it was placed, nothing is awaited any more.
    ASSERT_TRUE(Eventually([&] { return ActiveTimers(window) == 0; }, 2000))
        << "the placement still awaits an answer that has come";
    const QMargins decorated = FrameExtents(window);
    ASSERT_GT(decorated.top(), 0);

    for (const bool withDecorations : {false, true}) {
        SCOPED_TRACE(withDecorations ? "decorated again" : "undecorated");
        ASSERT_EQ(ActiveTimers(window), 0);
        // The window asks the window manager for the decorations itself, and the placement is
        // not told: only the manager's statement of the new frame can tell it.
        SetWindowFlagInPlace(window, Qt::FramelessWindowHint, !withDecorations);
        ASSERT_TRUE(Eventually(
            [&] { return FrameExtents(window) == (withDecorations ? decorated : QMargins()); }));
        ASSERT_TRUE(Eventually([&] { return XOuterBounds(window) == wanted; }));
        ASSERT_TRUE(Eventually([&] { return ActiveTimers(window) == 0; }, 2000));
    }
}

} // namespace
