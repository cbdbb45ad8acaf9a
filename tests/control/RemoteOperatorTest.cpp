// SPDX-License-Identifier: GPL-3.0-or-later

// A remote command leaves the engine as the operator's own key does: the same show is played
// once with the keyboard and once over HTTP on a fresh program, and the state after each step
// must be the same.
#include "ControlWindowFixture.hpp"
#include "RemoteState.hpp"
#include "TRemoteControl.hpp"
#include "TRemoteDialog.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// One row of the show. A row with nonzero ticks only advances the timers. Every other row is
// either a key press with its modifiers or a POST of body to path. Both loops check ticks first,
// so the key and path of a tick row are never read.
struct TStep {
    const char* name;
    Qt::Key key; // the operator's key, or Qt::Key_unknown for a tick or a message
    Qt::KeyboardModifiers modifiers;
    const char* path; // the same over HTTP
    // The JSON body sent with path. An empty string goes out with Content-Length 0.
    const char* body;
    int ticks; // or this many ticks of the counter
};

// Rows are indexed in the checks after the first run: 0 is run, 2 is pause, 6 is jump and 8 is
// send a message. Inserting or moving a row shifts those indexes.
const TStep kShow[] = {
    {"run", Qt::Key_R, Qt::ControlModifier, "/api/run", "", 0},
    {"two ticks", Qt::Key_unknown, {}, nullptr, nullptr, 2},
    {"pause", Qt::Key_P, Qt::ControlModifier, "/api/pause", "", 0},
    {"run while paused", Qt::Key_R, Qt::ControlModifier, "/api/run", "", 0},
    {"quick restart", Qt::Key_Space, {}, "/api/restart", "", 0},
    {"three ticks", Qt::Key_unknown, {}, nullptr, nullptr, 3},
    {"jump", Qt::Key_J, Qt::ControlModifier, "/api/jump", "", 0},
    {"set start", Qt::Key_S, Qt::ControlModifier, "/api/setstart", "", 0},
    {"send a message", Qt::Key_Return, {}, "/api/message", R"({"text": "Wrap up"})", 0},
    {"clear it", Qt::Key_Escape, {}, "/api/message/clear", "", 0},
    {"pause while stopped does nothing", Qt::Key_P, Qt::ControlModifier, "/api/pause", "", 0},
};

class RemoteOperatorTest : public ::testing::Test {
protected:
    // Holds the clock, timers, sound and dialogs that the window is built from, so it must outlive
    // the window.
    std::unique_ptr<ControlWorld> world;
    std::unique_ptr<TFmMain> window;

    // The window goes first because it was given references into world.
    void TearDown() override {
        window.reset();
        world.reset();
    }
    // A fresh program: its own stepped timers and its windows.
    void Open() {
        // The old window is dropped before world is replaced, so it never holds references into a
        // destroyed world.
        window.reset();
        world = std::make_unique<ControlWorld>();
        window =
            std::make_unique<TFmMain>(world->clock, world->timers, world->sound, world->dialogs);
        window->show();
        // Both runs set up the display window, the quick restart box and the start time in the
        // same order, so the first snapshots of the two runs start from the same engine.
        window->Engine().Controls.MnDisplayWindow.SetChecked(true);
        window->ShowDisplayWindow(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->Display()));
        window->Engine().Controls.cbQuickRestart.SetChecked(true);
        window->Engine().actSetStartTime.Execute();
        Activate();
    }
    // Key clicks go to the active window, so the wait makes sure the keys of the next step reach
    // this program.
    void Activate() {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Each iteration advances the stepped timers by exactly one SecondTimer interval, so Tick(3)
    // fires the counter three times.
    void Tick(int n) {
        for (int i = 0; i < n; ++i)
            world->timers.Advance(window->Engine().SecondTimer->Interval());
    }
    // The same JSON the remote reports. The two runs are compared with == on these snapshots.
    QJsonObject State() { return RemoteStateJson(window->Engine()); }
};

// Sends one hand-written HTTP/1.1 POST and returns the status code. It returns 0 when the
// connection or the reply takes longer than 10 seconds.
int Post(quint16 port, const char* path, const char* body) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    if (!socket.waitForConnected(10000))
        return 0;
    const QByteArray content(body);
    socket.write("POST " + QByteArray(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                 "Content-Type: application/json\r\nContent-Length: " +
                 QByteArray::number(content.size()) + "\r\n\r\n" + content);
    QByteArray reply;
    // qWaitFor spins the event loop, which lets the in-process server read the request and answer.
    // When this returns, the command has run, so State() that follows sees its effect.
    if (!QTest::qWaitFor(
            [&] {
                // The reply can arrive in pieces, so it is accumulated until the blank line that
                // ends the headers. The body is not awaited.
                reply += socket.readAll();
                return reply.contains("\r\n\r\n");
            },
            10000))
        return 0;
    // The status code sits after "HTTP/1.1 ", so "HTTP/1.1 404 Not Found" gives mid(9, 3) ==
    // "404".
    return reply.mid(9, 3).toInt();
}

} // namespace

TEST_F(RemoteOperatorTest, EachCommandLeavesTheEngineAsTheOperatorsKeyDoes) {
    std::vector<QJsonObject> byKeys;
    Open();
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    auto* editor = window->findChild<QLineEdit*>(QStringLiteral("edtMessageText"));
    ASSERT_TRUE(tabs && editor);
    // One snapshot is taken per row, so byKeys[i] lines up with kShow[i] in the HTTP run.
    for (const TStep& step : kShow) {
        if (step.ticks) {
            Tick(step.ticks);
        } else if (step.key == Qt::Key_Return) {
            // The message editor is on the Message tab, so the tab is shown before typing into it.
            tabs->setCurrentWidget(window->findChild<QWidget*>(QStringLiteral("tsMessage")));
            QTest::keyClicks(editor, QStringLiteral("Wrap up"));
            QTest::keyClick(editor, Qt::Key_Return);
        } else {
            // Re-activated before every key because earlier steps can move focus. The key goes to
            // the focused widget if there is one, else to the window.
            Activate();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                        : window.get(),
                            step.key, step.modifiers);
        }
        byKeys.push_back(State());
    }
    // The keys did reach the commands: the show is not a row of unchanged states.
    EXPECT_EQ(byKeys[0].value(QLatin1String("state")).toString(), QStringLiteral("running"));
    EXPECT_EQ(byKeys[2].value(QLatin1String("state")).toString(), QStringLiteral("paused"));
    EXPECT_EQ(byKeys[6].value(QLatin1String("state")).toString(), QStringLiteral("expired"));
    EXPECT_TRUE(byKeys[8]
                    .value(QLatin1String("message"))
                    .toObject()
                    .value(QLatin1String("visible"))
                    .toBool());

    // The same show on a fresh program, driven over HTTP.
    Open();
    // Created after the second Open, so it drives the fresh engine and not the one the keys used.
    TRemoteControl remote(window->Engine());
    TRemoteSettings settings;
    settings.Enabled = true;
    // Port 0 lets the system choose a free port, which is read back through remote.Port().
    settings.Port = 0;
    // An empty string from Apply means the server started.
    ASSERT_EQ(remote.Apply(settings), QString());
    for (std::size_t i = 0; i < std::size(kShow); ++i) {
        const TStep& step = kShow[i];
        if (step.ticks)
            Tick(step.ticks);
        else
            Post(remote.Port(), step.path, step.body);
        // The row's name labels any mismatch.
        EXPECT_EQ(State(), byKeys[i]) << step.name;
    }
}

TEST_F(RemoteOperatorTest, TheDialogStartsTheRemoteAndReportsAPortInUse) {
    Open();
    TRemoteControl remote(window->Engine());
    // Holds a system-chosen port on all addresses, so the dialog's Apply on that port must fail.
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress(QHostAddress::Any)));
    TRemoteSettings settings;
    TRemoteDialog dialog(remote, settings, window.get());
    dialog.show();
    auto* enabled = dialog.findChild<QCheckBox*>(QStringLiteral("cbRemoteEnabled"));
    auto* port = dialog.findChild<QSpinBox*>(QStringLiteral("edRemotePort"));
    auto* status = dialog.findChild<QLabel*>(QStringLiteral("lblRemoteStatus"));
    auto* addresses = dialog.findChild<QListWidget*>(QStringLiteral("lstRemoteAddresses"));
    auto* code = dialog.findChild<QLabel*>(QStringLiteral("lblRemoteQrCode"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("RemoteButtons"));
    ASSERT_TRUE(enabled && port && status && addresses && code && buttons);
    std::optional<TRemoteSettings> applied;
    QObject::connect(&dialog, &TRemoteDialog::Applied,
                     [&](const TRemoteSettings& s) { applied = s; });

    // The click turns on the box that starts from the default settings.
    QTest::mouseClick(enabled, Qt::LeftButton);
    port->setValue(occupant.serverPort());
    // Apply reports the busy port in the status label. It still emits Applied with Enabled set,
    // while the remote stays stopped.
    QTest::mouseClick(buttons->button(QDialogButtonBox::Apply), Qt::LeftButton);
    EXPECT_TRUE(status->text().contains(QString::number(occupant.serverPort())))
        << status->text().toStdString();
    EXPECT_FALSE(remote.Running());
    ASSERT_TRUE(applied);
    EXPECT_TRUE(applied->Enabled);

    // The probe's port was free a moment ago. The probe closes it on leaving the lambda, so the
    // remote can take it.
    const quint16 free = [] {
        QTcpServer probe;
        probe.listen(QHostAddress(QHostAddress::LocalHost));
        return probe.serverPort();
    }();
    port->setValue(free);
    // Ok applies the port and closes the dialog.
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(remote.Running());
    EXPECT_EQ(remote.Port(), free);
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_GE(addresses->count(), 1);
    // The first listed address is the loopback URL with the chosen port.
    EXPECT_EQ(addresses->item(0)->text(), QStringLiteral("http://127.0.0.1:%1/").arg(free));
    EXPECT_FALSE(code->pixmap().isNull()) << "a QR code of the address";
}

TEST(RemoteQrCode, HasTheThreeFinderPatternsAndTheQuietZone) {
    // The checks below read one pixel per module.
    const QImage image = QrCodeImage(QStringLiteral("http://192.0.2.2:4610/"), 1);
    ASSERT_FALSE(image.isNull());
    const int modules = image.width();
    // The quiet zone takes 4 modules on each side and version 1 is 21 wide. A 29-pixel image gives
    // (29 - 8 - 21) % 4 == 0.
    ASSERT_EQ((modules - 8 - 21) % 4, 0) << "a QR code is 17 + 4 × version modules wide";
    const auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    for (int i = 0; i < modules; ++i)
        EXPECT_FALSE(dark(i, 0) || dark(0, i) || dark(i, 3) || dark(3, i)) << "quiet zone " << i;
    // The left or top edge of the far finder patterns. For a 33-module image it is 33 - 4 - 7 =
    // 22.
    const int far = modules - 4 - 7;
    for (const auto& [x, y] : {std::pair{4, 4}, std::pair{far, 4}, std::pair{4, far}}) {
        // A finder pattern: a dark 7×7 ring, a light ring, a dark 3×3 centre.
        EXPECT_TRUE(dark(x, y) && dark(x + 6, y + 6) && dark(x + 6, y) && dark(x, y + 6));
        // (1,1) and (5,5) lie on the light ring.
        EXPECT_FALSE(dark(x + 1, y + 1) || dark(x + 5, y + 5));
        // The diagonal through the dark 3×3 centre.
        EXPECT_TRUE(dark(x + 2, y + 2) && dark(x + 3, y + 3) && dark(x + 4, y + 4));
    }
}
