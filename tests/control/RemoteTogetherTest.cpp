// SPDX-License-Identifier: GPL-3.0-or-later

// Remote commands that arrive together run one after another, in the order they came, against
// the real control window: Run repaints both windows before the timing sound starts, and no
// command read from a socket may run inside that repaint. Had one, a Pause would stop the sound
// before Run started it, leaving the count paused with the sound playing.
#include "ControlWindowFixture.hpp"
#include "TOscReceiver.hpp"
#include "TRemoteControl.hpp"
#include "remote/RawWebSocket.hpp"

#include <lo/lo.h>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// Members are destroyed in reverse order, so world outlives window and remote. TearDown also drops
// remote before window, because remote was built on the window's engine.
class RemoteTogetherTest : public ::testing::Test {
protected:
    ControlWorld world;
    std::unique_ptr<TFmMain> window;
    std::unique_ptr<TRemoteControl> remote;

    void SetUp() override {
        window = std::make_unique<TFmMain>(world.clock, world.timers, world.sound, world.dialogs);
        window->show();
        auto& c = window->Engine().Controls;
        c.MnDisplayWindow.SetChecked(true);
        window->ShowDisplayWindow(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->Display()));
        // Gives the count a timing sound, whose "timing play" and "timing stop" entries in the
        // sound log are what the tests compare.
        c.edSoundTiming.SetText("tick.wav");
        // The start time goes into the editors before Set Start runs, so the count starts from
        // 300.
        window->Engine().Counter.StartTime = 300;
        window->Engine().ShowTimesInEditors();
        window->Engine().actSetStartTime.Execute();
        remote = std::make_unique<TRemoteControl>(window->Engine());
        TRemoteSettings settings;
        settings.Enabled = true;
        settings.Port = 0;
        // OSC is turned on too. The OSC test sends its packets to the same Port().
        settings.OSC = true;
        ASSERT_EQ(remote->Apply(settings), QString());
        // Entries from the setup are dropped, so each test sees only the sound its own commands
        // caused.
        world.sound.log.clear();
    }
    void TearDown() override {
        remote.reset();
        window.reset();
    }
    quint16 Port() const { return remote->Port(); }
    CounterState State() { return window->Engine().CurrentState(); }
    // The timing sound plays when the count runs, and only then.
    void ExpectSoundAgreesWithTheCount() {
        const auto& log = world.sound.log;
        ASSERT_FALSE(log.empty());
        const bool counting = State() == CounterState::Running;
        EXPECT_EQ(log.back(), counting ? "timing play" : "timing stop")
            << "state " << static_cast<int>(State());
    }
};

// Counts the paints of a widget.
struct TPaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        // Adds 1 for each paint event. Returning false lets the paint still reach the widget.
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Starts with play, so Alternating(4) is play, stop, play, stop: the sound of run, pause, run,
// pause.
std::vector<std::string> Alternating(std::size_t n) {
    std::vector<std::string> log;
    for (std::size_t i = 0; i < n; ++i)
        log.push_back(i % 2 == 0 ? "timing play" : "timing stop");
    return log;
}

} // namespace

TEST_F(RemoteTogetherTest, FramesInOneWriteRunInTheirOrder) {
    TRawWebSocket client(Port());
    ASSERT_TRUE(client.Upgraded()) << client.Head().toStdString();
    client.Messages(1);
    // All four frames leave in one write, so the program reads them together.
    client.SendTogether({R"({"command": "run", "id": 1})", R"({"command": "pause", "id": 2})",
                         R"({"command": "run", "id": 3})", R"({"command": "pause", "id": 4})"});
    std::vector<QJsonObject> answers;
    ASSERT_TRUE(Eventually([&] {
        answers = client.Answers();
        return answers.size() == 4;
    }));
    // The answers come back in the order sent, each with its own id and the state right after that
    // command.
    const char* states[] = {"running", "paused", "running", "paused"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(answers[i].value(QLatin1String("id")).toInt(), i + 1);
        EXPECT_EQ(answers[i].value(QLatin1String("status")).toInt(), 200);
        EXPECT_EQ(answers[i]
                      .value(QLatin1String("state"))
                      .toObject()
                      .value(QLatin1String("state"))
                      .toString(),
                  QLatin1String(states[i]))
            << "answer " << i + 1;
    }
    EXPECT_EQ(State(), CounterState::Paused);
    // Four entries show that every command reached the sound in order, and none was skipped or
    // reordered by a nested run.
    EXPECT_EQ(world.sound.log, Alternating(4));
}

TEST_F(RemoteTogetherTest, BothWindowsRepaintBeforeTheTimingSoundStarts) {
    QWidget* digits = window->Display()->findChild<QWidget*>(QStringLiteral("LaTime"));
    ASSERT_NE(digits, nullptr);
    TPaintCounter display, control;
    digits->installEventFilter(&display);
    QWidget* time = window->findChild<QWidget*>(QStringLiteral("LaTime"));
    ASSERT_TRUE(time && time != digits);
    time->installEventFilter(&control);
    std::optional<std::pair<int, int>> paintsAtSound;
    // Records both paint counts at the moment the timing sound starts.
    world.sound.onPlayTiming = [&] { paintsAtSound = {display.paints, control.paints}; };
    TRawWebSocket client(Port());
    ASSERT_TRUE(client.Upgraded());
    client.Messages(1);
    // Reset after the connection is made, so paints from setup do not count.
    display.paints = control.paints = 0;
    client.SendTogether({R"({"command": "run"})"});
    ASSERT_TRUE(Eventually([&] { return paintsAtSound.has_value(); }));
    EXPECT_GT(paintsAtSound->first, 0) << "the display window's digits in the running colour";
    EXPECT_GT(paintsAtSound->second, 0) << "the control window's time";
}

TEST_F(RemoteTogetherTest, RunAndPauseOnTwoConnectionsAtOnceLeaveTheSoundAsTheCountSays) {
    // Each round sets the start time again and empties the log, so rounds do not affect one
    // another.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        window->Engine().actSetStartTime.Execute();
        world.sound.log.clear();
        TRawWebSocket runner(Port());
        TRawWebSocket pauser(Port());
        ASSERT_TRUE(runner.Upgraded());
        ASSERT_TRUE(pauser.Upgraded());
        runner.Messages(1);
        pauser.Messages(1);
        // Both frames wait in the kernel before the program reads either.
        runner.SendTogether({R"({"command": "run"})"});
        pauser.SendTogether({R"({"command": "pause"})"});
        ASSERT_TRUE(Eventually(
            [&] { return runner.Answers().size() == 1 && pauser.Answers().size() == 1; }));
        // Either order of the two commands is accepted. Only the last sound entry must match the
        // final state.
        ExpectSoundAgreesWithTheCount();
    }
}

TEST_F(RemoteTogetherTest, OscPacketsQueuedTogetherRunOneAfterAnother) {
    const lo_address target = lo_address_new("127.0.0.1", std::to_string(Port()).c_str());
    constexpr int kPackets = 20;
    // All sent before the program reads the first.
    for (int i = 0; i < kPackets; ++i)
        lo_send(target, i % 2 == 0 ? "/quorvane/run" : "/quorvane/pause", "");
    lo_address_free(target);
    TOscReceiver& osc = *remote->Osc();
    // Waits until every packet is either executed or refused. Then it demands that none was
    // refused.
    ASSERT_TRUE(Eventually([&] { return osc.Executed() + osc.Refused() >= kPackets; }));
    EXPECT_EQ(osc.Executed(), kPackets);
    EXPECT_EQ(world.sound.log, Alternating(kPackets));
    // The last packet, i = 19, is a pause.
    EXPECT_EQ(State(), CounterState::Paused);
}
