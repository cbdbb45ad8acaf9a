// SPDX-License-Identifier: GPL-3.0-or-later

// What MIDI's events do to the control window's engine and show, handed to the dispatcher as the
// input hands them over: the operator's rules hold, blackout switches over, show control obeys
// its switch and device, timecode reaches its sink.
#include "ShowDocument.hpp"
#include "TMidiDispatcher.hpp"
#include "TempFolderTest.hpp"
#include "control/ControlWindowFixture.hpp"

#include <QAction>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

class MidiDispatch : public TempFolderTest, protected ControlWorld {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        window = std::make_unique<TFmMain>(clock, timers, sound, dialogs);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The dispatcher acts on the window's own engine and show document, so what it does can be
        // checked through State() and Current() below.
        dispatcher = std::make_unique<TMidiDispatcher>(
            TRemoteTarget(window->Engine(), &window->ShowDocument()));
        TMidiMap map;
        map[MidiCommand::Run] = TMidiBinding{MidiKind::Note, 60, 1};
        map[MidiCommand::Pause] = TMidiBinding{MidiKind::Note, 61, 1};
        map[MidiCommand::Blackout] = TMidiBinding{MidiKind::ControlChange, 20, 0};
        map[MidiCommand::LoadCue] = TMidiBinding{MidiKind::Note, 36, 1};
        // The cues are numbered from 1 in MIDI terms, while Current() counts from 0: note 36 loads
        // cue 1 and Current() then reads 0.
        dispatcher->SetMap(map);
    }
    void TearDown() override {
        // The dispatcher goes first because it holds the window's engine and show document, which
        // die with the window.
        dispatcher.reset();
        window.reset();
        TempFolderTest::TearDown();
    }
    void OpenShow() {
        const std::string path = PathOf("day.csv");
        // Three cues of 1, 2 and 3 minutes. Show control's "2" therefore selects index 1, and a
        // Reset on cue 3 sets the counter to 180.
        Put(path, "Title,Duration\r\nOne,1:00\r\nTwo,2:00\r\nThree,3:00\r\n");
        // The queued path answers the file dialog that MnOpenShow asks through the fake dialogs.
        dialogs.fileAnswers.push_back(QString::fromStdString(path));
        window->findChild<QAction*>(QStringLiteral("MnOpenShow"))->trigger();
        ASSERT_TRUE(window->ShowDocument().IsOpen());
    }
    void Note(int number) { dispatcher->Dispatch(TMidiTrigger{MidiKind::Note, number, 1}); }
    // Device 0x7F is the default. The test at 213 shows it reaching a dispatcher set to device 5.
    void Show(ShowControlCommand command, const std::string& cue = {}, int device = 0x7F) {
        TShowControl message;
        message.Command = command;
        message.Device = device;
        // Only the cue's characters are copied. The rest of Cue stays as the message was built, so
        // a cue must fit within Cue.
        std::copy(cue.begin(), cue.end(), message.Cue.begin());
        dispatcher->Dispatch(message);
    }
    CounterState State() { return window->Engine().CurrentState(); }
    std::optional<std::size_t> Current() { return window->ShowDocument().Runner().Current(); }

    std::unique_ptr<TFmMain> window;
    std::unique_ptr<TMidiDispatcher> dispatcher;
};

TEST_F(MidiDispatch, CommandsObeyTheOperatorsRulesAndBlackoutSwitchesOver) {
    Note(61);
    // A refused command leaves the counter alone and records why in LastRefusal. The successful
    // Run at 192 clears it again.
    EXPECT_EQ(State(), CounterState::Stopped) << "Pause is disabled while stopped";
    EXPECT_FALSE(dispatcher->LastRefusal().isEmpty());
    Note(60);
    EXPECT_EQ(State(), CounterState::Running);
    EXPECT_TRUE(dispatcher->LastRefusal().isEmpty());

    const bool before = window->Engine().Blackout();
    // The trigger carries 9 where the binding holds 0, yet it still fires Blackout. Each dispatch
    // flips the state, so two of them restore it.
    dispatcher->Dispatch(TMidiTrigger{MidiKind::ControlChange, 20, 9});
    EXPECT_NE(window->Engine().Blackout(), before);
    dispatcher->Dispatch(TMidiTrigger{MidiKind::ControlChange, 20, 9});
    EXPECT_EQ(window->Engine().Blackout(), before);

    // Without a show, the cues' commands do nothing.
    Note(37);
    // Note 37 comes from the cues' range with no show open, so it is refused and the counter keeps
    // running.
    EXPECT_FALSE(dispatcher->LastRefusal().isEmpty());
    EXPECT_EQ(State(), CounterState::Running);
}

TEST_F(MidiDispatch, ShowControlLoadsAndRunsCuesForThisDeviceOnly) {
    OpenShow();
    dispatcher->SetShowControl(true, 5);
    // Show control is on for device 5, so device 6 is ignored entirely and nothing is loaded.
    Show(ShowControlCommand::Go, "3", 6);
    EXPECT_EQ(Current(), std::nullopt) << "another device";
    Show(ShowControlCommand::Go, "3.5");
    EXPECT_EQ(Current(), std::nullopt) << "no cue is numbered 3.5";
    EXPECT_FALSE(dispatcher->LastRefusal().isEmpty());
    Show(ShowControlCommand::Go, "9");
    EXPECT_EQ(Current(), std::nullopt) << "no cue 9";
    EXPECT_EQ(State(), CounterState::Stopped) << "nothing was run";

    // Cue "2" is the second row, index 1, and GO both loads and runs it.
    Show(ShowControlCommand::Go, "2", 5);
    EXPECT_EQ(Current(), 1u);
    EXPECT_EQ(State(), CounterState::Running);
    // STOP pauses the counter rather than stopping it; RESUME continues from there.
    Show(ShowControlCommand::Stop);
    EXPECT_EQ(State(), CounterState::Paused);
    Show(ShowControlCommand::Resume);
    EXPECT_EQ(State(), CounterState::Running);
    Show(ShowControlCommand::Go);
    EXPECT_EQ(Current(), 2u) << "GO without a number runs the next cue";
    EXPECT_EQ(State(), CounterState::Running);
    Show(ShowControlCommand::Stop);
    Show(ShowControlCommand::Reset);
    // After Reset the counter holds the current cue's full duration: cue index 2 lasts 3:00, which
    // is 3 * 60 = 180.
    EXPECT_EQ(window->Engine().Counter.Count, 3 * 60);
    EXPECT_EQ(State(), CounterState::Stopped);

    // With show control off, a GO addressed to the default device changes nothing. Notes still
    // load cues.
    dispatcher->SetShowControl(false, -1);
    Show(ShowControlCommand::Go, "1");
    EXPECT_EQ(Current(), 2u) << "show control is off";

    Note(36);
    EXPECT_EQ(Current(), 0u) << "note 36 is cue 1";
    EXPECT_EQ(State(), CounterState::Stopped) << "loaded, not run";
}

TEST_F(MidiDispatch, TimecodeGoesToItsSinkAndLearningTakesTriggers) {
    const TTimecodeEvent time{{1, 0, 0, 0, TimecodeRate::Fps25}, true, 42};
    // With no sink set, the event is dropped without effect. Only the dispatch at 249 reaches the
    // vector.
    dispatcher->Dispatch(time); // no sink yet: nothing
    std::vector<TTimecodeEvent> seen;
    dispatcher->SetTimecodeSink([&seen](const TTimecodeEvent& event) { seen.push_back(event); });
    dispatcher->Dispatch(time);
    EXPECT_EQ(seen, std::vector<TTimecodeEvent>{time});

    std::vector<TMidiTrigger> learnt;
    dispatcher->SetLearner([&](const TMidiTrigger& trigger) {
        learnt.push_back(trigger);
        // The learner removes itself inside its own callback. The first Note(60) is consumed by
        // learning, and the second one runs.
        dispatcher->SetLearner({});
    });
    Note(60);
    EXPECT_EQ(State(), CounterState::Stopped) << "a learnt note fires nothing";
    Note(60);
    EXPECT_EQ(State(), CounterState::Running);
    // Exactly one trigger was learnt, which shows the learner saw only the first note.
    EXPECT_EQ(learnt, (std::vector<TMidiTrigger>{{MidiKind::Note, 60, 1}}));
}

} // namespace
