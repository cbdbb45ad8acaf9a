// SPDX-License-Identifier: GPL-3.0-or-later

// The display window on a chosen screen, full screen and fitted digits, against a real window
// manager: Xvfb cut into two named screens with openbox managing the windows, the keys real X
// input (xdotool).
#include "../ControlWindowFixture.hpp"
#include "Eventually.hpp"
#include "FittedFont.hpp"
#include "InkBox.hpp"
#include "ScreenChoice.hpp"
#include "TDisplayLabel.hpp"
#include "TRemoteControl.hpp"
#include "TempFolderTest.hpp"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWindow>
#include <functional>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// The timeout in milliseconds for every wait on the X server, the window manager, the display
// window and the remote's sockets in these tests.
constexpr int kWait = 15000;

// Formats a rectangle as "x,y wxh" for failure messages, so that a wrong frame reads like "1920,0
// 600x300, not 2260,362 600x300".
QString Text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Runs xprop on the window's X id and returns what it prints for the named properties. This is the
// window as the X server and the window manager hold it, not Qt's view of it. The call blocks
// until xprop exits.
QString WindowProperties(const QWidget& window, const QStringList& names) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                QStringList{QStringLiteral("-id"), QString::number(window.winId())} + names);
    xprop.waitForFinished();
    return QString::fromLatin1(xprop.readAllStandardOutput());
}

::testing::AssertionResult FrameBecomes(const QWidget& window, const QRect& wanted) {
    // Polls Qt's frame geometry until it equals the wanted rectangle. A failure shows the frame
    // actually found, the window manager's state, type, allowed actions and frame extents, and the
    // client geometry, so a misplaced window can be told from one the manager refused to move.
    return Eventually([&] { return window.frameGeometry() == wanted; },
                      [&] {
                          return Text(window.frameGeometry()) + QStringLiteral(", not ") +
                                 Text(wanted) + QStringLiteral("; ") +
                                 WindowProperties(window,
                                                  {QStringLiteral("_NET_WM_STATE"),
                                                   QStringLiteral("_NET_WM_WINDOW_TYPE"),
                                                   QStringLiteral("_NET_WM_ALLOWED_ACTIONS"),
                                                   QStringLiteral("_NET_FRAME_EXTENTS")}) +
                                 QStringLiteral(" geometry ") + Text(window.geometry());
                      });
}

// Sends the key as real X input through xdotool, so it reaches whichever window has focus. Callers
// therefore activate the display window first. A nonzero exit from xdotool fails the assertion.
void XKey(const char* key) {
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QLatin1String(key)}),
        0);
}

// Full screen as the X server and the window manager have it: the client area is the whole
// screen, the manager draws no frame around it and states it full screen. (Qt's own frame
// geometry may still hold the margins of the frame the window had before.)
::testing::AssertionResult FullScreenOn(const QWidget& window, const QScreen* screen) {
    // The properties are read again on each poll and again for the failure message, so each sees
    // the manager's latest state.
    const auto properties = [&] {
        return WindowProperties(
            window, {QStringLiteral("_NET_WM_STATE"), QStringLiteral("_NET_FRAME_EXTENTS")});
    };
    // Client geometry is compared rather than frame geometry, because Qt may still report the old
    // frame margins. The zero frame extents and the fullscreen state both come from the window
    // manager, not from Qt.
    return Eventually(
        [&] {
            const QString said = properties();
            return window.geometry() == screen->geometry() &&
                   said.contains(u"_NET_WM_STATE_FULLSCREEN") &&
                   said.contains(u"_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0");
        },
        [&] { return Text(window.geometry()) + QStringLiteral("; ") + properties(); });
}

// Only the window manager's state list, used to check that full screen was set or cleared.
QString NetWmState(const QWidget& window) {
    return WindowProperties(window, {QStringLiteral("_NET_WM_STATE")});
}

// The window type the display window gives itself: normal while full screen, tool bar otherwise.
QString WindowType(const QWidget& window) {
    return WindowProperties(window, {QStringLiteral("_NET_WM_WINDOW_TYPE")});
}

// Null when no connected screen has that name; the plug-in tests wait on this to change.
QScreen* Screen(const char* name) {
    return ScreenNamed(QLatin1String(name));
}

// The display window shown with these bounds, on the screen named, if any.
std::string SettingsFile(const char* screen, bool fitTime = false) {
    // A display window that is visible, placed at 50,60 and sized 600x300, with the chosen screen
    // named. Fit Time is written as 1 or 0.
    return std::string("[Windows]\r\nDisplay Visible=1\r\nDisplay Left=50\r\nDisplay Top=60\r\n"
                       "Display Width=600\r\nDisplay Height=300\r\n[Screens]\r\nDisplay Screen=") +
           screen + "\r\nFit Time=" + (fitTime ? "1" : "0") + "\r\n";
}

// A command to the remote as a controller sends it; the reply's status and body.
std::pair<int, QJsonObject> Post(quint16 port, const char* path, const QByteArray& body) {
    // Speaks HTTP/1.1 by hand over a TCP socket on the local host. Either failure, no connection
    // or no whole reply within kWait, returns status 0 and an empty body.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    if (!socket.waitForConnected(kWait))
        return {0, {}};
    socket.write("POST " + QByteArray(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                 "Content-Type: application/json\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray reply;
    qsizetype end = -1;
    // Accumulates what has arrived and finds the end of the headers. Content-Length is found
    // case-insensitively through the lowered copy, and 15 skips the "content-length:" label. The
    // reply is whole once it holds the headers, the blank line and that many body bytes. For
    // example, headers ending at 100 with length 20 need 124 bytes.
    const auto whole = [&] {
        reply += socket.readAll();
        end = reply.indexOf("\r\n\r\n");
        const qsizetype at = reply.toLower().indexOf("content-length:");
        return end >= 0 && at >= 0 &&
               reply.size() >= end + 4 + reply.mid(at + 15).split('\r').first().trimmed().toInt();
    };
    if (!QTest::qWaitFor(whole, kWait))
        return {0, {}};
    // The status is the three digits after "HTTP/1.1 ": "HTTP/1.1 409 Conflict" gives 409. The
    // body after the blank line is parsed as a JSON object.
    return {reply.mid(9, 3).toInt(), QJsonDocument::fromJson(reply.mid(end + 4)).object()};
}

// Each connected screen the remote reports becomes "name WxH", such as "DP-2 1280x1024", so lists
// can be compared as text.
QStringList ConnectedIn(const QJsonObject& screens) {
    QStringList names;
    for (const QJsonValue& screen : screens.value(QLatin1String("connected")).toArray())
        names << QStringLiteral("%1 %2x%3")
                     .arg(screen[QLatin1String("name")].toString())
                     .arg(screen[QLatin1String("width")].toInt())
                     .arg(screen[QLatin1String("height")].toInt());
    return names;
}

// The temp folder holds the settings file. The clock, timers, sound and dialogs the window is
// built with come from the bases.
struct Screens : TempFolderTest, ControlWorld {
    std::unique_ptr<TFmMain> window;
    std::string settings;

    void SetUp() override {
        TempFolderTest::SetUp();
        // Every test reads X properties and sends X keys, so it only makes sense on the xcb
        // platform.
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }
    void TearDown() override {
        // The window is destroyed before the temp folder's teardown, since the settings file it
        // was built with lives in that folder.
        window.reset();
        TempFolderTest::TearDown();
    }
    // Writes the settings, builds the window from them, and waits until both the control window
    // and the display window are exposed. The display window must exist because every settings
    // file here has it visible.
    void Start(const std::string& file) {
        settings = PathOf("screens.ini");
        Put(settings, file);
        window = std::make_unique<TFmMain>(clock, timers, sound, dialogs,
                                           TSettingsChoice{settings, SettingsSource::Argument});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_NE(window->Display(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->Display()));
    }
    TFmDisplay& Display() { return *window->Display(); }
    TControls& Controls() { return window->Engine().Controls; }
    // Focus must be on the display window for the F11 sent through xdotool to reach it.
    void ActivateDisplay() {
        Display().activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return Display().isActiveWindow(); }, kWait));
    }
    // The frame the display window takes when a screen takes it: 600x300 centred in the screen's
    // available area. With DP-2's whole area available, that is x 1920+(1280-600)/2 = 2260 and y
    // (1024-300)/2 = 362.
    QRect CentredOnScreen(const char* name) {
        return CentredOn(Screen(name)->availableGeometry(), QSize(600, 300));
    }
};

// Under Xvfb the screen is cut into HDMI-1 at 0,0 1920x1080 and DP-2 at 1920,0 1280x1024, and Qt
// must see both.
TEST_F(Screens, QtSeesTwoNamedScreensAndTheMenuListsThemWithTheChosenOneChecked) {
    Start(SettingsFile("DP-2"));
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    ASSERT_NE(Screen("HDMI-1"), nullptr);
    ASSERT_NE(Screen("DP-2"), nullptr);
    EXPECT_EQ(Screen("HDMI-1")->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(Screen("DP-2")->geometry(), QRect(1920, 0, 1280, 1024));

    auto* menu = window->findChild<QMenu*>(QStringLiteral("MnDisplayScreen"));
    ASSERT_NE(menu, nullptr);
    // Emitting aboutToShow fills the menu without popping it up.
    emit menu->aboutToShow();
    QStringList captions;
    QString checked;
    for (QAction* item : menu->actions()) {
        captions << item->text();
        if (item->isChecked())
            checked = item->text();
    }
    // "As Placed" comes first, then each screen with its size, and the checked item follows the
    // Display Screen setting.
    EXPECT_EQ(captions,
              QStringList({QStringLiteral("As Placed"), QStringLiteral("HDMI-1 1920 \u00D7 1080"),
                           QStringLiteral("DP-2 1280 \u00D7 1024")}));
    EXPECT_EQ(checked, QStringLiteral("DP-2 1280 \u00D7 1024"));

    // Choosing another screen in the menu moves the window there at once.
    ASSERT_TRUE(FrameBecomes(Display(), CentredOnScreen("DP-2")));
    // Item 1 is HDMI-1, by the caption order checked above.
    menu->actions().at(1)->trigger();
    EXPECT_EQ(Controls().MnDisplayScreen.Text(), "HDMI-1");
    ASSERT_TRUE(FrameBecomes(Display(), CentredOnScreen("HDMI-1")));
}

// The menu is filled anew each time it opens, into the one group that keeps its items exclusive:
// opened all evening, it holds no more than it shows.
TEST_F(Screens, TheScreenMenuOpenedAgainAndAgainKeepsOneGroupOfExclusiveItems) {
    Start(SettingsFile("DP-2"));
    auto* menu = window->findChild<QMenu*>(QStringLiteral("MnDisplayScreen"));
    ASSERT_NE(menu, nullptr);
    // Twenty real openings. If a refill added groups or items instead of replacing them, the
    // counts below would grow with each opening.
    for (int opening = 0; opening < 20; ++opening) {
        menu->popup(QPoint(100, 100));
        ASSERT_TRUE(Eventually([&] { return menu->isVisible(); }));
        menu->hide();
    }
    const QList<QActionGroup*> groups = menu->findChildren<QActionGroup*>();
    ASSERT_EQ(groups.size(), 1);
    // One group holds exactly the menu's items, so triggering any one must leave it the only
    // checked item.
    EXPECT_EQ(groups.first()->actions(), menu->actions());
    ASSERT_EQ(menu->actions().size(), 3);
    for (QAction* item : menu->actions()) {
        SCOPED_TRACE(item->text().toStdString());
        item->trigger();
        EXPECT_TRUE(item->isChecked());
        int checked = 0;
        for (const QAction* other : menu->actions())
            checked += other->isChecked();
        EXPECT_EQ(checked, 1);
    }
}

TEST_F(Screens, FullScreenCoversTheChosenScreenAndF11RestoresTheBoundsExactly) {
    // Fit Time is on, so the digits are sized to fill the screen once full screen.
    Start(SettingsFile("DP-2", true));
    const QRect placed = CentredOnScreen("DP-2");
    ASSERT_TRUE(FrameBecomes(Display(), placed));
    ActivateDisplay();

    // The first F11 turns full screen on.
    XKey("F11");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Display().IsFullScreen(); }, kWait));
    EXPECT_TRUE(Controls().MnFullScreen.Checked());
    // The whole screen, frame and all, and no frame.
    ASSERT_TRUE(FullScreenOn(Display(), Screen("DP-2")));
    // An ordinary window while full screen, which the manager grants it; the display window's
    // own undo of states it did not ask for leaves it full screen.
    EXPECT_TRUE(WindowType(Display()).contains(u"_NET_WM_WINDOW_TYPE_NORMAL"))
        << WindowType(Display()).toStdString();

    // What the screen shows: the fitted digits span the screen but for the margin, whole.
    ASSERT_TRUE(Eventually([this] { return Display().LaTime->size() == Screen("DP-2")->size(); },
                           [this] { return Text(Display().LaTime->geometry()); }));
    // Waiting a moment and then checking again shows that full screen held and was not undone by
    // the window or the manager.
    QTest::qWait(200);
    EXPECT_TRUE(Display().IsFullScreen());
    EXPECT_TRUE(NetWmState(Display()).contains(u"_NET_WM_STATE_FULLSCREEN"));
    const QImage shot = Screen("DP-2")->grabWindow(Display().winId()).toImage();
    ASSERT_EQ(shot.size(), QSize(1280, 1024));
    // The box around pixels of the stopped colour. Its sides must lie within the fit margin,
    // kFitMarginPercent of 1280 on each side, and it must span more than 80% of the width without
    // touching the top or bottom row.
    const QRect ink = InkBox(shot, QColor(0xC0, 0xC0, 0xC0)); // the stopped colour
    ASSERT_FALSE(ink.isEmpty());
    const int margin = 1280 * kFitMarginPercent / 100;
    EXPECT_GE(ink.left(), margin - 1);
    EXPECT_LE(ink.right(), 1280 - margin);
    EXPECT_GT(ink.width(), 1280 * 8 / 10);
    EXPECT_GT(ink.top(), 0);
    EXPECT_LT(ink.bottom(), 1023);

    // The second F11 turns full screen off.
    XKey("F11");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Display().IsFullScreen(); }, kWait));
    EXPECT_FALSE(Controls().MnFullScreen.Checked());
    ASSERT_TRUE(FrameBecomes(Display(), placed));
    EXPECT_TRUE(
        Eventually([this] { return !NetWmState(Display()).contains(u"_NET_WM_STATE_FULLSCREEN"); },
                   [this] { return NetWmState(Display()); }));
    // A tool bar again, which the manager gives no minimise or maximise button.
    EXPECT_TRUE(Eventually(
        [this] { return WindowType(Display()).contains(u"_NET_WM_WINDOW_TYPE_TOOLBAR"); },
        [this] { return WindowType(Display()); }));

    // Full screen again, then closed: the file keeps full screen and the bounds it goes back to.
    XKey("F11");
    ASSERT_TRUE(FullScreenOn(Display(), Screen("DP-2")));
    // Closing writes the settings. The file keeps the placed bounds, no maximise, and Full
    // Screen=1 under the chosen screen.
    window->close();
    const std::string saved = Get(settings);
    EXPECT_NE(saved.find("Display Left=" + std::to_string(placed.left()) + "\r\n"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find("Display Width=600\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Display Maximised=0\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("[Screens]\r\nDisplay Screen=DP-2\r\nFit Time=1\r\nFull Screen=1\r\n"),
              std::string::npos)
        << saved;
}

TEST_F(Screens, AWindowStartedFullScreenAndMaximisedGoesBackToMaximised) {
    // The window starts full screen on HDMI-1 with Display Maximised=1, so leaving full screen
    // must go back to a maximised window filling the available area.
    Start("[Windows]\r\nDisplay Visible=1\r\nDisplay Maximised=1\r\nDisplay Width=600\r\n"
          "Display Height=300\r\n[Screens]\r\nDisplay Screen=HDMI-1\r\nFull Screen=1\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Display().IsFullScreen(); }, kWait));
    ASSERT_TRUE(FullScreenOn(Display(), Screen("HDMI-1")));
    ActivateDisplay();
    XKey("F11");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Display().IsMaximised(); }, kWait));
    EXPECT_FALSE(Display().IsFullScreen());
    ASSERT_TRUE(FrameBecomes(Display(), Screen("HDMI-1")->availableGeometry()));
}

TEST_F(Screens, TheChosenScreenNotConnectedOpensAsPlacedAndTakesTheWindowWhenPluggedIn) {
    // DP-3 is not connected, so the window opens at its stored bounds.
    Start(SettingsFile("DP-3"));
    ASSERT_TRUE(FrameBecomes(Display(), QRect(50, 60, 600, 300)));

    // The splitter adds DP-3 to the right of DP-2 (1920+1280 = 3200). Its "ready" line is what
    // waitForReadyRead waits for.
    QProcess splitter;
    splitter.start(qEnvironmentVariable("QUORVANE_SCREEN_SPLITTER"),
                   {QStringLiteral("DP-3=1280x1024+3200+0")});
    ASSERT_TRUE(splitter.waitForReadyRead(kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Screen("DP-3") != nullptr; }, kWait));
    ASSERT_TRUE(FrameBecomes(Display(), CentredOnScreen("DP-3")));
    // Closing its standard input makes the splitter delete its monitor and exit.
    splitter.closeWriteChannel();
    ASSERT_TRUE(splitter.waitForFinished(kWait));
    // Unplugged again, for the tests that follow.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Screen("DP-3") == nullptr; }, kWait));
}

TEST_F(Screens, TheRemoteChoosesTheScreenAndFullScreenAsTheMenuDoes) {
    // No screen is named, so the window opens at its stored bounds.
    Start(SettingsFile(""));
    ASSERT_TRUE(FrameBecomes(Display(), QRect(50, 60, 600, 300)));
    TRemoteControl remote(window->Engine());
    TRemoteSettings on;
    on.Enabled = true;
    // Port 0 leaves the choice of port to the system, and Port() reads it back. An empty string
    // from Apply means the remote started.
    on.Port = 0;
    ASSERT_EQ(remote.Apply(on), QString());
    const quint16 port = remote.Port();
    QWebSocket feed;
    QJsonObject screens;
    // Each message may carry a full state, changes, or both. The screens part seen last wins, so a
    // change overrides the state in the same message.
    QObject::connect(&feed, &QWebSocket::textMessageReceived, [&](const QString& text) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        const QJsonObject state = message.value(QLatin1String("state")).toObject();
        const QJsonObject changes = message.value(QLatin1String("changes")).toObject();
        for (const QJsonObject& part : {state, changes})
            if (part.contains(QLatin1String("screens")))
                screens = part.value(QLatin1String("screens")).toObject();
    });
    feed.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
    // The first message with screens marks the feed as live.
    ASSERT_TRUE(Eventually([&] { return !screens.isEmpty(); }, [] { return QString(); }));
    EXPECT_EQ(ConnectedIn(screens),
              QStringList({QStringLiteral("HDMI-1 1920x1080"), QStringLiteral("DP-2 1280x1024")}));

    // A screen chosen over the remote takes the window as the menu's choice does.
    ASSERT_EQ(Post(port, "/api/screen", R"({"name": "DP-2"})").first, 200);
    ASSERT_TRUE(FrameBecomes(Display(), CentredOnScreen("DP-2")));
    EXPECT_EQ(screens.value(QLatin1String("display")).toString(), QStringLiteral("DP-2"));

    // The reply to a command carries the new state, including screens.fullScreen.
    const auto [status, state] = Post(port, "/api/fullscreen", R"({"on": true})");
    ASSERT_EQ(status, 200);
    EXPECT_TRUE(state.value(QLatin1String("screens"))[QLatin1String("fullScreen")].toBool());
    ASSERT_TRUE(FullScreenOn(Display(), Screen("DP-2")));
    ASSERT_EQ(Post(port, "/api/fullscreen", R"({"on": false})").first, 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Display().IsFullScreen(); }, kWait));
    ASSERT_TRUE(FrameBecomes(Display(), CentredOnScreen("DP-2")));

    // Leaving full screen by a double-click in the window is told to the remote's clients.
    ASSERT_EQ(Post(port, "/api/fullscreen", R"({"on": true})").first, 200);
    ASSERT_TRUE(FullScreenOn(Display(), Screen("DP-2")));
    ASSERT_TRUE(Eventually([&] { return screens.value(QLatin1String("fullScreen")).toBool(); },
                           [&] { return QString::fromUtf8(QJsonDocument(screens).toJson()); }));
    // A double-click in the window leaves full screen, and the feed must report the change without
    // any command from the remote.
    QTest::mouseDClick(Display().LaTime, Qt::LeftButton);
    ASSERT_TRUE(Eventually([&] { return !screens.value(QLatin1String("fullScreen")).toBool(); },
                           [&] { return QString::fromUtf8(QJsonDocument(screens).toJson()); }));
    EXPECT_FALSE(Display().IsFullScreen());

    // A screen plugged in is offered to the remote at once, and can then be chosen.
    EXPECT_EQ(Post(port, "/api/screen", R"({"name": "DP-3"})").first, 409);
    QProcess splitter;
    splitter.start(qEnvironmentVariable("QUORVANE_SCREEN_SPLITTER"),
                   {QStringLiteral("DP-3=1280x1024+3200+0")});
    ASSERT_TRUE(splitter.waitForReadyRead(kWait));
    ASSERT_TRUE(
        Eventually([&] { return ConnectedIn(screens).contains(QStringLiteral("DP-3 1280x1024")); },
                   [&] { return ConnectedIn(screens).join(QStringLiteral(", ")); }));
    // Once the feed lists DP-3, the same request succeeds and the window moves there.
    ASSERT_EQ(Post(port, "/api/screen", R"({"name": "DP-3"})").first, 200);
    ASSERT_TRUE(FrameBecomes(Display(), CentredOnScreen("DP-3")));
    splitter.closeWriteChannel();
    ASSERT_TRUE(splitter.waitForFinished(kWait));
    // Unplugged again, for the tests that follow.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Screen("DP-3") == nullptr; }, kWait));
}

} // namespace
