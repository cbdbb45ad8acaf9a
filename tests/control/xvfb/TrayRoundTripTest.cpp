// SPDX-License-Identifier: GPL-3.0-or-later

// Minimising the control window to a real notification area and back, under Xvfb with trayer
// as the tray host; the clicks on the icon and the menu are real X input (xdotool).
#include "../ControlWindowFixture.hpp"
#include "Eventually.hpp"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <algorithm>
#include <climits>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

void XClick(const QPoint& at, int button) {
    const int code = QProcess::execute(QStringLiteral("xdotool"),
                                       {QStringLiteral("mousemove"), QString::number(at.x()),
                                        QString::number(at.y()), QStringLiteral("click"),
                                        QString::number(button)});
    ASSERT_EQ(code, 0) << "xdotool";
}

void XKey(const char* key) {
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QLatin1String(key)}),
        0);
}

QString PointText(const QPoint& p) {
    return QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
}

// Where the tray host shows the icon, as the X server has it; empty while it does not show. Qt's
// own geometry of the icon stays where the icon's window was before the host took it in (0,0),
// so clicks there miss it.
QRect IconOnScreen() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") != 0)
            continue;
        QProcess xwininfo;
        xwininfo.start(QStringLiteral("xwininfo"),
                       {QStringLiteral("-id"), QString::number(widget->winId())});
        xwininfo.waitForFinished();
        QRect found;
        const QByteArray said = xwininfo.readAllStandardOutput();
        if (!said.contains("IsViewable"))
            return {};
        for (const QByteArray& line : said.split('\n')) {
            const QByteArray value = line.mid(line.indexOf(':') + 1).trimmed();
            if (line.contains("Absolute upper-left X:"))
                found.moveLeft(value.toInt());
            else if (line.contains("Absolute upper-left Y:"))
                found.moveTop(value.toInt());
            else if (line.contains("Width:"))
                found.setWidth(value.toInt());
            else if (line.contains("Height:"))
                found.setHeight(value.toInt());
        }
        return found;
    }
    return {};
}

int NearestCorner(const QRect& r, const QPoint& p) {
    int nearest = INT_MAX;
    for (const QPoint& corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        nearest = std::min(nearest, (corner - p).manhattanLength());
    return nearest;
}

struct TrayRoundTrip : ControlWindowTest {
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        // trayer claims the tray a moment after it starts.
        ASSERT_TRUE(Eventually([&] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000));
        ControlWindowTest::SetUp();
    }
};

} // namespace

TEST_F(TrayRoundTrip, MinimiseToTheTrayOpenTheMenuFromTheIconAndComeBack) {
    ShowTab("tsOptions");
    Click("cbMinimiseControlsToTray");
    ASSERT_TRUE(Controls().cbMinimiseControlsToTray.Checked());
    Click("btRun");
    window->move(120, 90);
    ASSERT_TRUE(Eventually([&] { return window->pos() == QPoint(120, 90); },
                           [&] { return PointText(window->pos()); }));

    window->showMinimized();
    ASSERT_TRUE(Eventually([&] { return window->InTray(); }));
    ASSERT_TRUE(Eventually([&] { return !window->isVisible(); }));
    ASSERT_TRUE(Eventually([&] { return !window->windowHandle()->isExposed(); }));
    QSystemTrayIcon* icon = window->TrayIcon();
    ASSERT_TRUE(icon->isVisible());
    // In the host's window, off the top-left corner of the screen, and settled there: the host
    // moves its window as it makes room for the icon.
    QRect iconBounds;
    ASSERT_TRUE(Eventually(
        [&] {
            const QRect before = IconOnScreen();
            QTest::qWait(200);
            iconBounds = IconOnScreen();
            return iconBounds == before && !iconBounds.isEmpty() &&
                   iconBounds.topLeft() != QPoint(0, 0);
        },
        [&] { return PointText(iconBounds.topLeft()); }));
    Ticks(3);
    EXPECT_EQ(Count(), 7) << "the count goes on in the tray";

    QMenu* menu = window->TrayPopupMenu();
    QSignalSpy shown(menu, &QMenu::aboutToShow);
    const QPoint centre = iconBounds.center();
    struct {
        const char* name;
        int button;
    } buttons[] = {{"left", 1}, {"middle", 2}, {"right", 3}};
    for (const auto& b : buttons) {
        shown.clear();
        XClick(centre, b.button);
        ASSERT_TRUE(Eventually([&] { return menu->isVisible(); }))
            << b.name << " click at " << PointText(centre).toStdString() << ", the icon at "
            << PointText(IconOnScreen().topLeft()).toStdString();
        QTest::qWait(100);
        EXPECT_EQ(shown.count(), 1) << b.name << ": the menu opens once";
        // Near the screen's edge the menu opens up or to the left of the pointer instead.
        EXPECT_LE(NearestCorner(menu->geometry(), QCursor::pos()), 40)
            << b.name << ": at the pointer";
        EXPECT_FALSE(window->isVisible()) << b.name << ": a click never restores the window";
        XKey("Escape");
        ASSERT_TRUE(Eventually([&] { return !menu->isVisible(); })) << b.name;
    }

    XClick(centre, 1);
    ASSERT_TRUE(Eventually([&] { return menu->isVisible(); }));
    QAction* show = Find<QAction>("MnShowControls");
    XClick(menu->mapToGlobal(menu->actionGeometry(show).center()), 1);
    ASSERT_TRUE(Eventually([&] { return window->isVisible(); }));
    ASSERT_TRUE(Eventually([&] { return window->windowHandle()->isExposed(); }));
    EXPECT_FALSE(window->InTray());
    EXPECT_FALSE(window->isMinimized());
    EXPECT_FALSE(icon->isVisible());
    ASSERT_TRUE(Eventually([&] { return window->pos() == QPoint(120, 90); },
                           [&] { return PointText(window->pos()); }));
    EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentWidget(), Find("tsOptions"));
    EXPECT_EQ(State(), CounterState::Running);
}
