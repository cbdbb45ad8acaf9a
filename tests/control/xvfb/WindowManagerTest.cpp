// SPDX-License-Identifier: GPL-3.0-or-later

// Both windows under a real window manager (openbox on Xvfb), driven by real X input (xdotool)
// and read back from the X server with the tools a user has (xwininfo, xprop): what the offscreen
// platform cannot show, since it has no frames, no decorations and no window manager.
#include "../ControlWindowFixture.hpp"
#include "DesktopCompositing.hpp"
#include "DesktopConnection.hpp"
#include "Eventually.hpp"
#include "ShowDocument.hpp"
#include "TAboutBox.hpp"
#include "TFmRundown.hpp"
#include "TempFolderTest.hpp"
#include "WindowPlacement.hpp"
#include "WindowShape.hpp"

#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <functional>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// Qt's QTRY macros only report to a Qt test run; these wait, then assert through GoogleTest.
#define WAIT_TRUE(condition, ms)                                                                   \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, ms)) << #condition
#define WAIT_EQ(actual, expected, ms)                                                              \
    do {                                                                                           \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, ms);                         \
        ASSERT_EQ(actual, expected);                                                               \
    } while (false)

QString Tool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(u' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString Id(const QWidget& window) {
    return QString::number(window.winId());
}

int Field(const QString& text, const char* label) {
    const QRegularExpression field(QLatin1String(label) + QStringLiteral(":\\s*(-?\\d+)"));
    return field.match(text).captured(1).toInt();
}

// What xprop says of a property of the window, after the "=" or ":".
QString XProp(const QWidget& window, const char* property) {
    return Tool(QStringLiteral("xprop"),
                {QStringLiteral("-id"), Id(window), QLatin1String(property)})
        .trimmed();
}

// The frame the window manager drew, as it states it: left, right, top, bottom.
QMargins FrameExtents(const QWidget& window) {
    const QString text = XProp(window, "_NET_FRAME_EXTENTS");
    const QRegularExpression numbers(
        QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"));
    const QRegularExpressionMatch m = numbers.match(text);
    // None stated: the manager has not framed the window (yet, or again after it was hidden).
    // That is no frame of any size, so no wait for one takes it for a frame of 0.
    if (!m.hasMatch())
        return {-1, -1, -1, -1};
    return {m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(),
            m.captured(4).toInt()};
}

// The client area as the X server has it, plus the frame around it.
QRect XOuterBounds(const QWidget& window) {
    const QString info = Tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), Id(window)});
    const QRect client(Field(info, "Absolute upper-left X"), Field(info, "Absolute upper-left Y"),
                       Field(info, "Width"), Field(info, "Height"));
    return client.marginsAdded(FrameExtents(window));
}

bool XViewable(const QWidget& window) {
    return Tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), Id(window)})
        .contains(QStringLiteral("IsViewable"));
}

void XDoubleClick(const QPoint& at) {
    Tool(QStringLiteral("xdotool"),
         {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
          QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
          QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
}

void XClick(const QPoint& at) {
    Tool(QStringLiteral("xdotool"),
         {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
          QStringLiteral("click"), QStringLiteral("1")});
}

// Drags the window by the middle of its title bar by `by`, as the operator does: the window
// manager moves it while the button is held. One xdotool run, so that the program sees the moves
// only once the button is up again, as a busy program does.
void XDragTitleBar(const QWidget& window, const QPoint& by) {
    const QRect outer = XOuterBounds(window);
    const QPoint grab(outer.center().x(), outer.top() + FrameExtents(window).top() / 2);
    const QPoint halfway = grab + by / 2;
    const QPoint drop = grab + by;
    const auto at = [](const QPoint& p) {
        return QStringList{QStringLiteral("mousemove"), QString::number(p.x()),
                           QString::number(p.y()), QStringLiteral("sleep"), QStringLiteral("0.1")};
    };
    Tool(QStringLiteral("xdotool"),
         at(grab) + QStringList{QStringLiteral("mousedown"), QStringLiteral("1")} + at(halfway) +
             at(drop) + QStringList{QStringLiteral("mouseup"), QStringLiteral("1")});
}

std::string Printed(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

// What a failed wait reports: the window's outer bounds as the X server has them.
std::function<QString()> XBounds(const QWidget& window) {
    return [&window] { return QString::fromStdString(Printed(XOuterBounds(window))); };
}

// The window's frame is at `at` on the X server, and the program has seen it go there: Qt has
// the client area where the X server has it. The operator sees a window in its place before
// reaching for its title bar.
::testing::AssertionResult SeenAt(const QWidget& window, const QPoint& at) {
    return Eventually(
        [&] {
            const QRect outer = XOuterBounds(window);
            return outer.topLeft() == at &&
                   window.geometry() == outer.marginsRemoved(FrameExtents(window));
        },
        [&] {
            return QStringLiteral("%1, the program sees the client area at %2")
                .arg(QString::fromStdString(Printed(XOuterBounds(window))),
                     QString::fromStdString(Printed(window.geometry())));
        });
}

// The X server's owner of the tray's selection, asked without handling a single event meanwhile.
TNativeId TrayOwner() {
    TDesktopConnection& x = TDesktopConnection::Application();
    return x.SelectionOwners({x.Atom("_NET_SYSTEM_TRAY_S0")}).front();
}

class WindowManagerTest : public TempFolderTest, protected ControlWorld {
protected:
    std::unique_ptr<TFmMain> window;

    void SetUp() override {
        TempFolderTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_FALSE(Tool(QStringLiteral("xprop"),
                          {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                         .contains(QStringLiteral("not found")))
            << "no window manager runs";
    }
    void TearDown() override {
        window.reset();
        TempFolderTest::TearDown();
    }

    // Puts the control window into a tray host of the test's own, started in `trayer` in place of
    // the session's, so that the test can take the tray away.
    void HideInATrayOfItsOwn(QProcess& trayer) {
        const QByteArray sessionTrayer = qgetenv("QUORVANE_TRAYER_PID");
        if (!sessionTrayer.isEmpty())
            QProcess::execute(QStringLiteral("kill"), {QString::fromLatin1(sessionTrayer)});
        WAIT_TRUE(TrayOwner() == 0, 10000);
        trayer.start(QStringLiteral("trayer"),
                     {QStringLiteral("--edge"), QStringLiteral("bottom"),
                      QStringLiteral("--height"), QStringLiteral("24"),
                      QStringLiteral("--SetDockType"), QStringLiteral("true")});
        ASSERT_TRUE(trayer.waitForStarted());
        Start("Main Top=50\r\nMain Left=60\r\n");
        WAIT_TRUE(TrayOwner() != 0 && QSystemTrayIcon::isSystemTrayAvailable(), 10000);
        window->Engine().Controls.cbMinimiseControlsToTray.SetChecked(true);
        window->showMinimized();
        WAIT_TRUE(window->InTray(), 10000);
    }

    // Starts the control window on a settings file with these lines in "Windows", and more
    // sections after it.
    void Start(const std::string& windows, const std::string& more = {}) {
        settings = PathOf("quorvane.ini");
        Put(settings, "[Windows]\r\n" + windows + more);
        window = std::make_unique<TFmMain>(clock, timers, sound, dialogs,
                                           TSettingsChoice{settings, SettingsSource::Argument});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 10000));
    }
    TFmDisplay& Display() { return *window->Display(); }
    QRect Wanted() {
        const TDisplayGeometry& g = window->Engine().DisplayGeometry;
        return {g.Left, g.Top, g.Width, g.Height};
    }
    // Closes as the operator does; the settings are saved.
    void Close() {
        QCloseEvent event;
        QCoreApplication::sendEvent(window.get(), &event);
        ASSERT_TRUE(event.isAccepted());
    }
    int Saved(const char* key) {
        const std::string content = Get(settings);
        const std::string line = std::string("\n") + key + "=";
        const std::size_t at = content.find(line);
        EXPECT_NE(at, std::string::npos) << key;
        return at == std::string::npos ? 0 : std::atoi(content.c_str() + at + line.size());
    }
    // The middle of the window as the X server has it: on the digits, in every layout.
    QPoint OnDigits() { return XOuterBounds(Display()).center(); }

    std::string settings;
};

} // namespace

TEST_F(WindowManagerTest, MaximiseRestoreAndTheBorderKeepTheOuterBoundsToThePixel) {
    Start("Display Visible=1\r\nDisplay Top=130\r\nDisplay Left=210\r\nDisplay Width=520\r\n"
          "Display Height=260\r\n");
    const QRect chosen(210, 130, 520, 260);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Display(), 10000));
    WAIT_EQ(Printed(XOuterBounds(Display())), Printed(chosen), 10000);
    ASSERT_NE(FrameExtents(Display()).top(), 0) << "a title bar";

    for (int cycle = 1; cycle <= 5; ++cycle) {
        SCOPED_TRACE(cycle);
        XDoubleClick(OnDigits());
        WAIT_TRUE(Display().IsMaximised(), 10000);
        WAIT_EQ(FrameExtents(Display()), QMargins(), 10000);
        // Maximised covers the screen's work area, without a border.
        WAIT_EQ(Printed(XOuterBounds(Display())),
                Printed(QGuiApplication::primaryScreen()->availableGeometry()), 10000);
        EXPECT_EQ(Wanted(), chosen) << "maximising records the bounds it had";
        XDoubleClick(OnDigits());
        WAIT_TRUE(!Display().IsMaximised(), 10000);
        WAIT_EQ(Printed(XOuterBounds(Display())), Printed(chosen), 10000);
    }

    // "Borderless Window" on and off: the outer bounds stay, the client area changes.
    auto* borderless = window->findChild<QCheckBox*>(QStringLiteral("cbBorderless"));
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "borderless" : "with a border");
        QTest::mouseClick(borderless, Qt::LeftButton);
        ASSERT_EQ(window->Engine().Controls.cbBorderless.Checked(), on);
        WAIT_EQ(FrameExtents(Display()).top() == 0, on, 10000);
        WAIT_EQ(Printed(XOuterBounds(Display())), Printed(chosen), 10000);
    }

    // Hiding a maximised window records the maximised bounds; it comes back normal with them.
    XDoubleClick(OnDigits());
    WAIT_TRUE(Display().IsMaximised(), 10000);
    WAIT_EQ(FrameExtents(Display()), QMargins(), 10000);
    // The frame goes before the window has grown: the bounds are read once it covers the area.
    WAIT_EQ(Printed(XOuterBounds(Display())),
            Printed(QGuiApplication::primaryScreen()->availableGeometry()), 10000);
    const QRect maximised = XOuterBounds(Display());
    window->ShowDisplayWindow(false);
    WAIT_TRUE(!Display().isVisible(), 5000);
    EXPECT_EQ(Printed(Wanted()), Printed(maximised));
    window->ShowDisplayWindow(true);
    WAIT_TRUE(XViewable(Display()), 10000);
    EXPECT_FALSE(Display().IsMaximised());
    WAIT_EQ(Printed(XOuterBounds(Display())), Printed(maximised), 10000);

    // What is saved at close is where the window really is.
    window->ShowDisplayWindow(false);
    window->Engine().DisplayGeometry = {170, 260, 444, 222, false};
    window->ShowDisplayWindow(true);
    WAIT_EQ(Printed(XOuterBounds(Display())), Printed(QRect(260, 170, 444, 222)), 10000);
    Close();
    EXPECT_EQ(Saved("Display Left"), 260);
    EXPECT_EQ(Saved("Display Top"), 170);
    EXPECT_EQ(Saved("Display Width"), 444);
    EXPECT_EQ(Saved("Display Height"), 222);
    EXPECT_EQ(Saved("Display Maximised"), 0);
}

// The window manager's answer to the hints: the actions it allows each window.
TEST_F(WindowManagerTest, NoMinimiseOrMaximiseWhereTheWindowWantsNoSuchButton) {
    Start("Display Visible=1\r\nDisplay Top=300\r\nDisplay Left=400\r\nDisplay Width=500\r\n"
          "Display Height=240\r\nMain Top=40\r\nMain Left=30\r\n");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Display(), 10000));
    WAIT_EQ(Printed(XOuterBounds(Display())), Printed({400, 300, 500, 240}), 10000);
    TAboutBox about(nullptr, window.get());
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about, 10000));
    const struct {
        const char* name;
        QWidget* window;
        bool minimise;
    } windows[] = {
        {"display window", &Display(), false},
        {"about box", &about, false},
        {"control window", window.get(), true},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        QString actions;
        WAIT_TRUE((actions = XProp(*w.window, "_NET_WM_ALLOWED_ACTIONS")).contains(u"ACTION_CLOSE"),
                  10000);
        EXPECT_FALSE(actions.contains(u"MAXIMIZE")) << actions.toStdString();
        EXPECT_EQ(actions.contains(u"_NET_WM_ACTION_MINIMIZE"), w.minimise)
            << actions.toStdString();
        // Motif hints: flags, functions, decorations. The functions are stated, without
        // minimise (8) or maximise (16) where no such button belongs; the decorations name no
        // such button either.
        const QString motif = XProp(*w.window, "_MOTIF_WM_HINTS");
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("= 0x(\\w+), 0x(\\w+), 0x(\\w+)")).match(motif);
        ASSERT_TRUE(m.hasMatch()) << motif.toStdString();
        const uint flags = m.captured(1).toUInt(nullptr, 16);
        const uint functions = m.captured(2).toUInt(nullptr, 16);
        const uint decorations = m.captured(3).toUInt(nullptr, 16);
        EXPECT_TRUE(flags & 1u) << "functions stated";
        EXPECT_TRUE(flags & 2u) << "decorations stated";
        EXPECT_FALSE(functions & 16u) << "maximise";
        EXPECT_FALSE(decorations & 64u) << "maximise button";
        EXPECT_EQ(bool(functions & 8u), w.minimise) << "minimise";
        EXPECT_EQ(bool(decorations & 32u), w.minimise) << "minimise button";
    }
    about.close();

    // A click along the title bar where such buttons would be, left of the close button, leaves
    // the window where it is and the program running.
    const QRect outer = XOuterBounds(Display());
    const int titleMiddle = outer.top() + FrameExtents(Display()).top() / 2;
    for (int fromRight = 30; fromRight <= 80; fromRight += 10) {
        XClick(QPoint(outer.right() - fromRight, titleMiddle));
        QTest::qWait(150);
    }
    EXPECT_TRUE(XViewable(Display()));
    EXPECT_FALSE(Display().IsMaximised());
    EXPECT_FALSE(Display().isMinimized());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Printed(XOuterBounds(Display())), Printed(outer));

    // A minimise the program did not ask for (as a task bar does it) is undone at once.
    Tool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), Id(Display())});
    WAIT_TRUE(XViewable(Display()), 10000);
    WAIT_TRUE(!Display().isMinimized(), 5000);
    WAIT_EQ(Printed(XOuterBounds(Display())), Printed(outer), 10000);
}

TEST_F(WindowManagerTest, WindowsStoredOffEveryScreenComeUpOnThePrimaryOne) {
    Start("Display Visible=1\r\nDisplay Top=-2000\r\nDisplay Left=3000\r\nDisplay Width=480\r\n"
          "Display Height=230\r\nMain Top=1500\r\nMain Left=-900\r\n");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Display(), 10000));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    WAIT_TRUE(screen.contains(XOuterBounds(Display())), 10000);
    WAIT_TRUE(screen.contains(XOuterBounds(*window)), 10000);
    // The size is kept, once the frame is known.
    WAIT_EQ(XOuterBounds(Display()).size(), QSize(480, 230), 10000);
    const QRect display = XOuterBounds(Display());
    const QRect control = XOuterBounds(*window);
    Close();
    // What is saved is where the windows really are.
    EXPECT_EQ(Saved("Display Left"), display.left());
    EXPECT_EQ(Saved("Display Top"), display.top());
    EXPECT_EQ(Saved("Display Width"), 480);
    EXPECT_EQ(Saved("Main Left"), control.left());
    EXPECT_EQ(Saved("Main Top"), control.top());
}

TEST_F(WindowManagerTest, AWindowOnAScreenStaysWhereItWasStored) {
    Start("Display Visible=1\r\nDisplay Top=900\r\nDisplay Left=1150\r\nDisplay Width=300\r\n"
          "Display Height=200\r\nMain Top=12\r\nMain Left=1100\r\n");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Display(), 10000));
    // Partly off the screen, but more than 100 x 100 pixels of each on it.
    WAIT_EQ(Printed(XOuterBounds(Display())), Printed({1150, 900, 300, 200}), 10000);
    WAIT_EQ(XOuterBounds(*window).topLeft(), QPoint(1100, 12), 10000);
}

// The operator drags a window by its title bar while the program still watches the frame it
// placed the window with. The move is the operator's: it snaps to the screen's edge as any move of
// the operator's does, and what is saved is where the operator left the window.
TEST_F(WindowManagerTest, ATitleBarDragRightAfterThePlacementIsTheOperatorsAndSnaps) {
    QElapsedTimer sincePlaced;
    sincePlaced.start();
    Start("Display Visible=1\r\nDisplay Top=300\r\nDisplay Left=500\r\nDisplay Width=500\r\n"
          "Display Height=240\r\nMain Top=200\r\nMain Left=120\r\n");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Display(), 10000));
    const struct {
        const char* name;
        QWidget* window;
        QPoint placed;
        int top;
    } windows[] = {
        {"display window", &Display(), {500, 300}, 620},
        {"control window", window.get(), {120, 200}, 160},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(SeenAt(*w.window, w.placed));
    }
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        // Dropped 3 pixels right of the screen's left edge, within the snap distance of 5.
        XDragTitleBar(*w.window, QPoint(3, w.top) - w.placed);
        ASSERT_TRUE(
            Eventually([&] { return XOuterBounds(*w.window).topLeft() == QPoint(0, w.top); },
                       XBounds(*w.window)));
    }
    ASSERT_LT(sincePlaced.elapsed(), 10000)
        << "the drags came after the program stopped watching the frames: nothing was tried";

    Close();
    EXPECT_EQ(Saved("Display Left"), 0);
    EXPECT_EQ(Saved("Display Top"), 620);
    EXPECT_EQ(Saved("Main Left"), 0);
    EXPECT_EQ(Saved("Main Top"), 160);
}

// Dragged right after the placement and placed again (as the display window is after a state the
// window manager gave it on its own), a window stays where the operator dropped it.
TEST_F(WindowManagerTest, ATitleBarDragRightAfterAPlacementStaysWhenThePlacementIsAppliedAgain) {
    QWidget placedWindow;
    placedWindow.setWindowTitle(QStringLiteral("Placed"));
    TWindowPlacement placement(placedWindow, 5);
    const QRect placed(400, 300, 500, 240);
    placement.PlaceOuter(placed);
    placedWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&placedWindow, 10000));
    ASSERT_TRUE(SeenAt(placedWindow, placed.topLeft()));
    ASSERT_EQ(XOuterBounds(placedWindow).size(), placed.size());

    XDragTitleBar(placedWindow, {-150, 90});
    const QRect dropped = placed.translated(-150, 90);
    ASSERT_TRUE(
        Eventually([&] { return XOuterBounds(placedWindow) == dropped; }, XBounds(placedWindow)));
    // The program has seen the moves before it places the window again.
    ASSERT_TRUE(SeenAt(placedWindow, dropped.topLeft()));
    placement.Reapply();
    // Time for a placement to reach the window manager and come back.
    QTest::qWait(500);
    EXPECT_EQ(Printed(XOuterBounds(placedWindow)), Printed(dropped));
}

// The tray host goes away (a panel restarted) while the window is hidden in the tray.

TEST_F(WindowManagerTest, AControlWindowInATrayThatGoesAwayComesBackToTheTaskBar) {
    // A tray host of the test's own, which exits in order as a panel does when it is ended: it
    // gives up the tray's selection before its window goes.
    QProcess trayer;
    HideInATrayOfItsOwn(trayer);
    if (HasFatalFailure())
        return;
    WAIT_TRUE(!XViewable(*window), 5000);

    trayer.terminate();
    ASSERT_TRUE(trayer.waitForFinished(10000));
    WAIT_TRUE(!window->InTray(), 10000);
    EXPECT_FALSE(window->TrayIcon()->isVisible());
    // Minimised to the task bar: the window manager holds it iconic, with a taskbar entry.
    WAIT_TRUE(XProp(*window, "_NET_WM_STATE").contains(u"_NET_WM_STATE_HIDDEN"), 10000);
    EXPECT_FALSE(XProp(*window, "_NET_WM_STATE").contains(u"SKIP_TASKBAR"));
    EXPECT_TRUE(window->isMinimized());

    // From the task bar it comes back.
    Tool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), Id(*window)});
    WAIT_TRUE(XViewable(*window), 10000);
}

// The window's own repeating timers: a steady poll would be one.
int RepeatingTimers(const QObject& window) {
    int n = 0;
    for (const QTimer* timer : window.findChildren<QTimer*>())
        n += timer->isActive() && !timer->isSingleShot();
    return n;
}

// A tray host of the test's own, to take away while the window is hidden in it.
TEST_F(WindowManagerTest, AWindowInATrayComesBackTheMomentTheTrayGoes) {
    QProcess trayer;
    HideInATrayOfItsOwn(trayer);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(RepeatingTimers(*window), 0) << "the tray is not polled";

    trayer.kill();
    ASSERT_TRUE(trayer.waitForFinished(10000));
    QElapsedTimer gone;
    gone.start();
    while (TrayOwner() != 0 && gone.elapsed() < 10000)
        QThread::msleep(5);
    ASSERT_EQ(TrayOwner(), 0u);
    WAIT_TRUE(!window->InTray(), 200);
    EXPECT_FALSE(window->TrayIcon()->isVisible());
}

TEST_F(WindowManagerTest, TheAboutBoxShowsItsTextsWholeAndWaitsForEscapeToBeLetGo) {
    Start("Main Top=100\r\nMain Left=100\r\n");
    TAboutBox about(nullptr, window.get());
    about.show();
    about.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&about, 10000));
    for (QLabel* label : about.findChildren<QLabel*>()) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_GE(label->width(), label->sizeHint().width()) << "clipped";
        EXPECT_TRUE(about.rect().contains(label->geometry()));
    }

    // Held for a second and a half: the X server repeats the key all that time.
    QSignalSpy closed(&about, &QDialog::finished);
    Tool(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("Escape")});
    QTest::qWait(1500);
    EXPECT_TRUE(about.isVisible()) << "closed while Escape was held";
    EXPECT_EQ(closed.count(), 0);
    Tool(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("Escape")});
    WAIT_TRUE(!about.isVisible(), 10000);
    EXPECT_EQ(closed.count(), 1);
}

// What the X server shows in the display window's client area, pixel by pixel.
QImage OnScreen(const QWidget& window) {
    const QRect client(window.mapToGlobal(QPoint()), window.size());
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, client.x(), client.y(), client.width(), client.height())
        .toImage();
}

int Count(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

TEST_F(WindowManagerTest, TheColourKeyShowsTheDesktopWithOrWithoutACompositor) {
    ASSERT_FALSE(DesktopComposites());
    Tool(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#808080")});
    // Yellow digits (0x00FFFF) on a navy key (0x800000), transparent.
    Start("Display Visible=1\r\nDisplay Borderless=1\r\nDisplay Top=200\r\n"
          "Display Left=150\r\nDisplay Width=700\r\nDisplay Height=300\r\n",
          "[Colours]\r\nBack=8388608\r\nStop=65535\r\nTransparent Back=1\r\n"
          "[Options]\r\nFont Size=96\r\nFont Name=DejaVu Sans\r\n"
          "Display Mode At Counter Stop=0\r\n");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Display(), 10000));
    constexpr QRgb grey = 0x808080, navy = 0x000080, yellow = 0xFFFF00;
    WAIT_TRUE(Display().ColourKeyShaped(), 10000);
    QImage shown;
    WAIT_TRUE(Count(shown = OnScreen(Display()), navy) == 0, 10000);
    const int pixels = shown.width() * shown.height();
    EXPECT_GT(Count(shown, grey), pixels / 2) << "the desktop shows through the key";
    EXPECT_GT(Count(shown, yellow), 500) << "the digits stay";

    // A new time is a new shape: the desktop shows where the old digits were.
    const int before = Display().ShapeRebuilds();
    window->Engine().Counter.StartTime = 11 * 3600 + 11 * 60 + 11;
    window->Engine().actSetStartTime.Execute();
    WAIT_TRUE(Display().ShapeRebuilds() > before, 10000);
    WAIT_TRUE(Count(shown = OnScreen(Display()), navy) == 0, 10000);
    EXPECT_GT(Count(shown, yellow), 200);

    // A compositing manager comes: per-pixel transparency takes over, the shape goes.
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(compositor.waitForStarted());
    WAIT_TRUE(DesktopComposites(), 10000);
    QElapsedTimer switching;
    switching.start();
    WAIT_TRUE(!Display().ColourKeyShaped(), 10000);
    EXPECT_TRUE(Display().ColourKeyActive());
    EXPECT_FALSE(WindowIsShaped(*Display().windowHandle()));
    std::printf("switched to the compositor after %lld ms\n",
                static_cast<long long>(switching.elapsed()));

    // And goes again: the shape comes back.
    compositor.terminate();
    ASSERT_TRUE(compositor.waitForFinished(10000));
    WAIT_TRUE(Display().ColourKeyShaped(), 10000);
    WAIT_TRUE(WindowIsShaped(*Display().windowHandle()), 10000);
    WAIT_TRUE(Count(OnScreen(Display()), navy) == 0, 10000);
}

// A tool window turned into an ordinary one is refused full screen until the window manager has
// taken the new type on; the request goes ahead the moment the manager states that it allows it,
// not after the second that the program gives a manager that never says so.
TEST_F(WindowManagerTest, FullScreenComesAsSoonAsTheWindowManagerAllowsIt) {
    Start("Display Visible=1\r\nDisplay Top=200\r\nDisplay Left=150\r\n"
          "Display Width=500\r\nDisplay Height=200\r\n");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Display(), 10000));
    QElapsedTimer waited;
    waited.start();
    window->Engine().Controls.MnFullScreen.SetChecked(true);
    Display().ApplyFullScreen();
    WAIT_TRUE(Display().IsFullScreen(), 10000);
    EXPECT_LT(waited.elapsed(), 800);
    WAIT_TRUE(XProp(Display(), "_NET_WM_STATE").contains(u"_NET_WM_STATE_FULLSCREEN"), 10000);
}

// Whether the compositor has come (or gone), asked of the X server without handling a single
// event meanwhile: the program learns of the change only once the test lets it.
void AwaitCompositor(bool composited) {
    QElapsedTimer waited;
    waited.start();
    while (DesktopComposites() != composited && waited.elapsed() < 10000)
        QThread::msleep(5);
    ASSERT_EQ(DesktopComposites(), composited);
}

TEST_F(WindowManagerTest, TheColourKeyFollowsACompositorAsTheServerReportsItWithoutPolling) {
    ASSERT_FALSE(DesktopComposites());
    Start("Display Visible=1\r\nDisplay Borderless=1\r\nDisplay Top=200\r\n"
          "Display Left=150\r\nDisplay Width=500\r\nDisplay Height=200\r\n",
          "[Colours]\r\nBack=8388608\r\nTransparent Back=1\r\n");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Display(), 10000));
    WAIT_TRUE(Display().ColourKeyShaped(), 10000);
    WAIT_EQ(RepeatingTimers(Display()), 0, 15000);

    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(compositor.waitForStarted());
    AwaitCompositor(true);
    WAIT_TRUE(!Display().ColourKeyShaped(), 200);
    EXPECT_TRUE(Display().ColourKeyActive());

    compositor.terminate();
    ASSERT_TRUE(compositor.waitForFinished(10000));
    AwaitCompositor(false);
    WAIT_TRUE(Display().ColourKeyShaped(), 200);
    EXPECT_EQ(RepeatingTimers(Display()), 0);
}

// The cue keys as a clicker or a keyboard sends them, to whichever window has the focus: the
// display window, then the rundown opened by its own key. A held key moves the show by one cue.
TEST_F(WindowManagerTest, CueKeysMoveTheShowFromEveryWindowOnceAPress) {
    const std::string show = PathOf("show.csv");
    Put(show, "Title,Duration\r\nWelcome,5:00\r\nKeynote,20:00\r\nPanel,45:00\r\nAwards,10:00\r\n");
    Start("Display Visible=1\r\n", "[Show]\r\nFile=" + show + "\r\nCurrent Cue=0\r\n");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Display(), 10000));
    const TShowRunner& runner = window->ShowDocument().Runner();
    const auto current = [&runner] { return runner.Current() ? int(*runner.Current()) : -1; };
    ASSERT_EQ(current(), -1);

    Tool(QStringLiteral("xdotool"),
         {QStringLiteral("windowactivate"), QStringLiteral("--sync"), Id(Display())});
    WAIT_TRUE(Display().isActiveWindow(), 5000);
    Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+Next")});
    WAIT_EQ(current(), 0, 5000);
    EXPECT_EQ(window->Engine().Counter.Count, 5 * 60);

    // Held for a second and a half: the X server repeats the key all that time.
    Tool(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("ctrl+Next")});
    QTest::qWait(1500);
    Tool(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("ctrl+Next")});
    QTest::qWait(300);
    EXPECT_EQ(current(), 1) << "one cue a press";

    Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+l")});
    WAIT_TRUE(window->Rundown() && window->Rundown()->isActiveWindow(), 5000);
    Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+Next")});
    WAIT_EQ(current(), 2, 5000);
    Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+Prior")});
    WAIT_EQ(current(), 1, 5000);
    EXPECT_EQ(window->Engine().Counter.Count, 20 * 60);
}
