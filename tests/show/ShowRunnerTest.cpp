// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShowRunner.hpp"

#include "TimeSplit.hpp"
#include "engine/EngineHarness.hpp"

#include <algorithm>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// Ten o'clock as a second of the day, the wall-clock time most tests start from.
constexpr int k10h = 10 * 3600;

// Sets only the title, duration, end action and skip flag; every other field keeps its TCue
// default.
TCue Cue(std::int32_t duration, CueEndAction action = CueEndAction::None, bool skip = false) {
    TCue cue;
    cue.Title = "Cue";
    cue.Duration = duration;
    cue.EndAction = action;
    cue.Skip = skip;
    return cue;
}

TShow ShowOf(std::vector<TCue> cues) {
    TShow show;
    show.Cues = std::move(cues);
    return show;
}

// The engine and the runner on virtual time; what the runner posts waits in a queue until the
// test lets the event loop run.
struct Runner : ::testing::Test, EngineWorld {
    // The runner's post callback appends here, so nothing the runner posts runs until RunPosted
    // drains the queue.
    std::vector<std::function<void()>> posted;
    // Declared after posted, so the queue is constructed before the runner can post into it;
    // engine and clock come from EngineWorld, which is built before any member.
    TShowRunner runner{engine, clock,
                       [this](std::function<void()> work) { posted.push_back(std::move(work)); }};
    TControls& c = engine.Controls;

    Runner() { clock.second = k10h; }

    // Drains the queue in first-in, first-out order, and keeps looping so that work posted by
    // posted work also runs before it returns.
    void RunPosted() {
        while (!posted.empty()) {
            // The item is moved out and erased before it is called, because the call may push_back
            // onto posted and invalidate a reference into the vector.
            auto work = std::move(posted.front());
            posted.erase(posted.begin());
            work();
        }
    }
    // A second of the wall clock and of the engine's tick, then the event loop.
    void Seconds(int n) {
        for (int i = 0; i < n; ++i) {
            // Wraps like a time of day, so 86399 becomes 0 at midnight.
            clock.second = (clock.second + 1) % 86400;
            // One second of virtual timer time; the tests use 1000 here and 2000 for the two
            // seconds below, which fires the engine's once-a-second tick.
            timers.Advance(1000);
            // Flushes the end actions the tick posted before the next second, as the real event
            // loop would.
            RunPosted();
        }
    }
    std::int64_t Left() const { return engine.Counter.Count; }
};

TEST_F(Runner, ShowRunsEndToEndWithEachEndAction) {
    struct Row {
        const char* name;
        CueEndAction action;
        // Right after the first cue expired and the event loop ran.
        std::size_t afterFirst;
        CounterState stateAfterFirst;
        // The operator presses Run whenever the runner left the timer stopped.
        int operatorRuns;
        std::size_t last;
        std::vector<TActualTimes> actual;
    };
    const TActualTimes none;
    // Each cue is 3 seconds long and the first runs from k10h. With None, cue 0 expires at k10h+3
    // and nothing else runs. With LoadNext, cue 1 is loaded Stopped at second 3, and the
    // operator's immediate Run makes each start equal the previous end (k10h+3, then k10h+6); this
    // takes two Runs. With RunNext, the runner starts each cue itself.
    const Row rows[] = {
        {"none leaves the timer expired",
         CueEndAction::None,
         0,
         CounterState::Expired,
         0,
         0,
         {{k10h, k10h + 3}, none, none}},
        {"load next waits for the operator's Run",
         CueEndAction::LoadNext,
         1,
         CounterState::Stopped,
         2,
         2,
         {{k10h, k10h + 3}, {k10h + 3, k10h + 6}, {k10h + 6, k10h + 9}}},
        {"run next runs the show alone",
         CueEndAction::RunNext,
         1,
         CounterState::Running,
         0,
         2,
         {{k10h, k10h + 3}, {k10h + 3, k10h + 6}, {k10h + 6, k10h + 9}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The previous row moved the clock 12 seconds, so the clock is reset before SetShow
        // replaces the cues.
        clock.second = k10h;
        runner.SetShow(ShowOf({Cue(3, row.action), Cue(3, row.action), Cue(3, row.action)}));
        // With nothing loaded, Next loads the show's first cue.
        runner.actNext.Execute();
        ASSERT_EQ(runner.Current(), 0u);
        engine.actRun.Execute();
        int runs = 0;
        // 12 seconds cover the three 3-second cues, which end at second 9, plus three seconds to
        // show that the last cue stays Expired.
        for (int second = 1; second <= 12; ++second) {
            Seconds(1);
            // Second 3 is the first cue's expiry, and Seconds has already run whatever that tick
            // posted.
            if (second == 3) {
                EXPECT_EQ(runner.Current(), row.afterFirst);
                EXPECT_EQ(State(), row.stateAfterFirst);
            }
            // The operator reacts within the same second, so a LoadNext cue starts at the moment
            // its predecessor ended.
            if (State() == CounterState::Stopped) {
                engine.actRun.Execute();
                ++runs;
            }
        }
        EXPECT_EQ(runs, row.operatorRuns);
        EXPECT_EQ(runner.Current(), row.last);
        EXPECT_EQ(State(), CounterState::Expired);
        EXPECT_EQ(runner.Actual(), row.actual);
        EXPECT_TRUE(posted.empty());
    }
}

TEST_F(Runner, EndActionRunsOnlyAfterTheEngineHasReturned) {
    runner.SetShow(ShowOf({Cue(2, CueEndAction::RunNext), Cue(5)}));
    runner.Load(0);
    engine.actRun.Execute();
    // The clock and timers are advanced by hand, without RunPosted, so the queued end action can
    // be seen before it runs.
    clock.second += 2;
    timers.Advance(2000);
    // The tick that expired the count has returned; the next cue waits in the queue.
    EXPECT_EQ(State(), CounterState::Expired);
    EXPECT_EQ(runner.Current(), 0u);
    ASSERT_EQ(posted.size(), 1u);
    RunPosted();
    EXPECT_EQ(runner.Current(), 1u);
    EXPECT_EQ(State(), CounterState::Running);
    // 5 is the second cue's full duration, because no tick has passed since the end action loaded
    // and ran it.
    EXPECT_EQ(engine.Counter.Count, 5);
}

TEST_F(Runner, PostedEndActionLapsesWhenTheOperatorLoadedMeanwhile) {
    runner.SetShow(ShowOf({Cue(2, CueEndAction::RunNext), Cue(5), Cue(7)}));
    runner.Load(0);
    engine.actRun.Execute();
    clock.second += 2;
    timers.Advance(2000);
    // The operator loads cue 2 while the RunNext from cue 0 still waits in the queue. Afterwards
    // the queued work must neither move to cue 1 nor start the count.
    runner.Load(2);
    RunPosted();
    EXPECT_EQ(runner.Current(), 2u);
    EXPECT_EQ(State(), CounterState::Stopped);
    EXPECT_EQ(engine.Counter.Count, 7);
}

TEST_F(Runner, SkippedCuesArePassedOverByTheEndActions) {
    // The fixture is reused for both actions; Load(0) and SetShow reset the runner for each pass.
    for (CueEndAction action : {CueEndAction::LoadNext, CueEndAction::RunNext}) {
        SCOPED_TRACE(std::string(CueEndActionName(action)));
        // Cue 0 expires after one second. Cue 1 is skipped, so both end actions land on cue 2,
        // whose StartTime is 6, and cue 1 never gets actual times.
        runner.SetShow(ShowOf({Cue(1, action), Cue(4, action, true), Cue(6)}));
        runner.Load(0);
        engine.actRun.Execute();
        Seconds(1);
        EXPECT_EQ(runner.Current(), 2u);
        EXPECT_EQ(engine.Counter.StartTime, 6);
        EXPECT_EQ(runner.Actual()[1], TActualTimes{});
    }
}

TEST_F(Runner, NextAndPreviousPassOverSkippedCuesAndStopAtTheEnds) {
    // The cues at 0, 2 and 4 are skipped, so only 1 and 3 can be loaded. From 3, Next has nowhere
    // to go; from 1, Previous has nowhere to go, because cue 0 is skipped.
    runner.SetShow(ShowOf({Cue(1, {}, true), Cue(2), Cue(3, {}, true), Cue(4), Cue(5, {}, true)}));
    struct Step {
        TCommand* command;
        std::optional<std::size_t> current, next;
        bool previousEnabled, nextEnabled;
    } steps[] = {
        // Before anything is loaded, Next loads where the show begins.
        {nullptr, std::nullopt, 1, false, true},
        {&runner.actNext, 1, 3, false, true},
        {&runner.actNext, 3, std::nullopt, true, false},
        {&runner.actNext, 3, std::nullopt, true, false},
        {&runner.actPrevious, 1, 3, false, true},
        {&runner.actPrevious, 1, 3, false, true},
    };
    for (const Step& step : steps) {
        if (step.command)
            step.command->Execute();
        // Index of the loaded cue for the trace, with -1 when nothing is loaded.
        const auto at = runner.Current() ? static_cast<int>(*runner.Current()) : -1;
        SCOPED_TRACE(at);
        EXPECT_EQ(runner.Current(), step.current);
        EXPECT_EQ(runner.NextIndex(), step.next);
        EXPECT_EQ(runner.actPrevious.Enabled(), step.previousEnabled);
        EXPECT_EQ(runner.actNext.Enabled(), step.nextEnabled);
        // Run Next is expected to be enabled exactly when Next is.
        EXPECT_EQ(runner.actRunNext.Enabled(), step.nextEnabled);
    }
    // 2 is the duration of cue 1, the last cue the steps loaded.
    EXPECT_EQ(engine.Counter.StartTime, 2);
}

TEST_F(Runner, EnabledStatesFollowEditsAndAnotherShow) {
    runner.SetShow(ShowOf({Cue(2), Cue(3)}));
    // Loading the last cue leaves Next disabled until Add appends a cue after it.
    runner.Load(1);
    EXPECT_FALSE(runner.actNext.Enabled());
    runner.Add(Cue(4));
    EXPECT_TRUE(runner.actNext.Enabled());
    // Inserting before the loaded cue shifts its index from 1 to 2, and Current follows it.
    runner.Insert(0, Cue(9));
    EXPECT_EQ(runner.Current(), 2u);
    // Moving the loaded cue to the front carries Current to 0, so Previous is disabled.
    runner.Move(2, 0);
    EXPECT_EQ(runner.Current(), 0u);
    EXPECT_FALSE(runner.actPrevious.Enabled());
    // Deleting the loaded cue unloads it; NextIndex falls back to the first cue of what remains.
    runner.Delete(0);
    EXPECT_EQ(runner.Current(), std::nullopt);
    EXPECT_EQ(runner.NextIndex(), 0u);
    runner.SetShow(TShow{});
    EXPECT_FALSE(runner.actNext.Enabled());
    EXPECT_FALSE(runner.actRunNext.Enabled());
    EXPECT_FALSE(runner.actPrevious.Enabled());
}

// Loading writes the duration into the hour, minute and second edits, as an operator would type it
// (3723 is 1:02:03). The starting count depends on the mode: 0 counting up to the start, minus the
// duration counting up to the maximum, and the duration counting down.
TEST_F(Runner, LoadingTypesTheCueIntoTheOperatorsControls) {
    struct Row {
        const char* name;
        std::int32_t duration;
        std::optional<std::int32_t> warning;
        CounterMode mode;
        std::int32_t count;
    };
    const Row rows[] = {
        {"a warning switches it on", 3723, 65, CounterMode::CountUpToStart, 0},
        {"no warning switches it off", 30, std::nullopt, CounterMode::CountUpToMax, -30},
        {"count down starts at the duration", 90, 10, CounterMode::CountDownToMin, 90},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TCue cue = Cue(row.duration);
        cue.Warning = row.warning;
        cue.Mode = row.mode;
        runner.SetShow(ShowOf({cue}));
        runner.Load(0);
        const TTimeSplit typed{c.EdStartHours.Value(), c.EdStartMinutes.Value(),
                               c.EdStartSeconds.Value()};
        EXPECT_EQ(typed, SplitSeconds(row.duration));
        EXPECT_EQ(engine.Counter.StartTime, row.duration);
        // The test expects the enum's numeric value to equal the mode combo's item index.
        EXPECT_EQ(c.edCounterMode.ItemIndex(), static_cast<int>(row.mode));
        EXPECT_EQ(c.btWarnActive.Checked(), row.warning.has_value());
        if (row.warning) {
            EXPECT_EQ(engine.Counter.WarningTime, *row.warning);
        }
        EXPECT_EQ(engine.Counter.Count, row.count);
        EXPECT_EQ(State(), CounterState::Stopped);
    }
}

TEST_F(Runner, LoadingStopsTheCountTheWayTheOperatorWould) {
    struct Row {
        const char* name;
        int seconds;
        bool pause;
        CounterState before;
    };
    // The first cue is 10 seconds long with a warning at 5. After 8 seconds 2 are left, which is
    // inside the warning. It is paused after 2 seconds and has expired after 10.
    const Row rows[] = {
        {"running", 2, false, CounterState::Running},
        {"in the warning", 8, false, CounterState::Warning},
        {"paused", 2, true, CounterState::Paused},
        {"expired", 10, false, CounterState::Expired},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TCue first = Cue(10);
        first.Warning = 5;
        TCue second = Cue(20);
        second.Mode = CounterMode::CountDownToMin;
        runner.SetShow(ShowOf({first, second}));
        runner.Load(0);
        engine.actRun.Execute();
        Seconds(row.seconds);
        if (row.pause)
            engine.actPause.Execute();
        ASSERT_EQ(State(), row.before);
        // Taken before Load, because the cue being left is expected to end at the moment of
        // loading.
        const std::int64_t loadedAt = runner.Now();
        // Cleared so that only sounds played by Load are counted.
        sound.log.clear();
        runner.Load(1);
        EXPECT_EQ(State(), CounterState::Stopped);
        EXPECT_EQ(engine.Counter.Count, 20);
        EXPECT_FALSE(engine.SecondTimer->Enabled());
        EXPECT_TRUE(engine.actRun.Enabled());
        // Leaving a cue never rings its end.
        EXPECT_EQ(std::count(sound.log.begin(), sound.log.end(), "end play"), 0);
        // A cue that already expired keeps its expiry (start + 10) as its end; any other cue ends
        // at the load.
        const auto expectedEnd =
            row.before == CounterState::Expired ? runner.Actual()[0].Start.value() + 10 : loadedAt;
        EXPECT_EQ(runner.Actual()[0].End, expectedEnd);
        EXPECT_TRUE(posted.empty());
    }
}

TEST_F(Runner, ActualStartIsTheFirstRunAndEndIsTheLoadOfAnotherCue) {
    runner.SetShow(ShowOf({Cue(60), Cue(60), Cue(60)}));
    int notices = 0;
    runner.Changed.Watch([&] { ++notices; });
    // Loading alone notifies watchers but records no actual time; the start waits for Run.
    runner.Load(0);
    EXPECT_GT(notices, 0);
    clock.second += 5;
    EXPECT_EQ(runner.Actual()[0], TActualTimes{});
    notices = 0;
    engine.actRun.Execute();
    EXPECT_GT(notices, 0);
    // Run at k10h+5, three seconds, a four-second pause, and two more seconds put the clock at
    // k10h+14. That becomes cue 0's end when Next loads cue 1.
    Seconds(3);
    engine.actPause.Execute();
    clock.second += 4;
    engine.actRun.Execute();
    Seconds(2);
    EXPECT_EQ(runner.Actual()[0], (TActualTimes{k10h + 5, std::nullopt}));
    runner.actNext.Execute();
    EXPECT_EQ(runner.Actual()[0], (TActualTimes{k10h + 5, k10h + 14}));
    // Loaded but never run: no times, and loading on does not end it.
    clock.second += 1;
    // Cue 1 was loaded but never run, so moving on at k10h+15 records nothing for it.
    runner.actNext.Execute();
    EXPECT_EQ(runner.Actual()[1], TActualTimes{});
    // Going back and running again starts a new run.
    runner.Load(0);
    engine.actRun.Execute();
    // Running a cue again replaces its start and clears the old end.
    EXPECT_EQ(runner.Actual()[0], (TActualTimes{k10h + 15, std::nullopt}));
}

// A reader keeps what it made of the cues and their actual times until the revision moves: it
// must move with every change of either, and should not with what changes every second.
TEST_F(Runner, RevisionMovesWithTheShowAndTheActualTimesOnly) {
    TCue first = Cue(10);
    // A scheduled start makes Offset a value rather than nullopt, so the steps can watch it move.
    first.ScheduledStart = k10h;
    std::optional<std::int64_t> offset;
    int notices = 0;
    runner.Changed.Watch([&] { ++notices; });
    // Asserts that the offset changed and remembers the new value for the next check.
    const auto offsetMoved = [&] {
        const auto now = runner.Offset();
        EXPECT_NE(now, offset) << "the step meant to move the offset did not";
        offset = now;
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        bool moves;
    };
    const Step steps[] = {
        {"a new show",
         [&] {
             runner.SetShow(ShowOf({first, Cue(60), Cue(60)}));
         },
         true},
        {"add", [&] { runner.Add(Cue(20)); }, true},
        {"insert", [&] { EXPECT_TRUE(runner.Insert(1, Cue(30))); }, true},
        {"duplicate", [&] { EXPECT_TRUE(runner.Duplicate(1)); }, true},
        {"move", [&] { EXPECT_TRUE(runner.Move(1, 3)); }, true},
        {"replace", [&] { EXPECT_TRUE(runner.Replace(2, Cue(45))); }, true},
        {"delete", [&] { EXPECT_TRUE(runner.Delete(4)); }, true},
        {"edits of no cue",
         [&] {
             EXPECT_FALSE(runner.Replace(99, Cue(1)));
             EXPECT_FALSE(runner.Delete(99));
             EXPECT_FALSE(runner.Move(0, 99));
         },
         false},
        {"loading a cue that has not run",
         [&] {
             runner.Load(0);
             // Records the offset right after loading, so the paused step can compare against it.
             offset = runner.Offset();
         },
         false},
        {"run: the actual start", [&] { engine.actRun.Execute(); }, true},
        {"a second of the count", [&] { Seconds(1); }, false},
        {"pause", [&] { engine.actPause.Execute(); }, false},
        {"paused seconds: only the offset moves",
         [&] {
             // Thirty paused seconds move the offset but change neither the cues nor their actual
             // times.
             clock.second += 30;
             offsetMoved();
         },
         false},
        {"run again after the pause: the same run, the offset noticed",
         [&] {
             // Reset so that only notices caused by this Run are counted.
             notices = 0;
             engine.actRun.Execute();
             EXPECT_GT(notices, 0) << "the runner tells of the offset the pause put behind";
         },
         false},
        {"expiry: the actual end",
         [&] {
             // The 10-second cue has already counted one second, so nine more expire it.
             Seconds(9);
             EXPECT_EQ(engine.CurrentState(), CounterState::Expired);
         },
         true},
        {"loading after the expiry", [&] { runner.Load(1); }, false},
        {"run the next cue", [&] { engine.actRun.Execute(); }, true},
        {"loading another while it runs ends it", [&] { runner.Load(2); }, true},
        {"the same show again", [&] { runner.SetShow(runner.Show()); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Show and actual times are snapshotted before each step, to check that a non-moving step
        // leaves both equal.
        const std::uint64_t before = runner.Revision();
        const TShow show = runner.Show();
        const std::vector<TActualTimes> actual = runner.Actual();
        step.act();
        if (step.moves)
            EXPECT_GT(runner.Revision(), before);
        else
            EXPECT_EQ(runner.Revision(), before);
        // A step said not to move it must indeed leave the cues and their times as they were.
        if (!step.moves) {
            EXPECT_EQ(runner.Actual(), actual);
            EXPECT_TRUE(runner.Show() == show);
        }
    }
}

// StartTime and Count are the seconds from now until EndsAt as a time of day, wrapping to the next
// day. For example, k10h-1 gives 86399, and from 86390 to 10 gives 10 + 10 = 20.
TEST_F(Runner, EndsAtLoadsTheTimeLeftUntilThatTimeOfDay) {
    struct Row {
        const char* name;
        int now, endsAt, left;
    } rows[] = {
        {"the same second is no time left", k10h, k10h, 0},
        {"a minute ahead", k10h, k10h + 60, 60},
        {"a second ago is tomorrow", k10h, k10h - 1, 86399},
        {"across midnight", 86390, 10, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TCue cue = Cue(0);
        cue.EndsAt = row.endsAt;
        clock.second = row.now;
        runner.SetShow(ShowOf({cue}));
        runner.Load(0);
        EXPECT_EQ(engine.Counter.StartTime, row.left);
        EXPECT_EQ(engine.Counter.Count, row.left);
    }
}

TEST_F(Runner, EndsAtCueRunsAcrossMidnight) {
    TCue cue = Cue(0);
    cue.EndsAt = 10;
    // The cue starts 10 seconds before midnight and must last 20 seconds.
    clock.second = 86390;
    runner.SetShow(ShowOf({cue}));
    runner.Load(0);
    engine.actRun.Execute();
    Seconds(15);
    // The wall clock has wrapped to 5, yet Now keeps counting past 86400 (86405), and the actual
    // times stay on that unwrapped scale.
    EXPECT_EQ(clock.second, 5);
    EXPECT_EQ(engine.Counter.Count, 5);
    EXPECT_EQ(runner.Now(), 86405);
    Seconds(5);
    EXPECT_EQ(State(), CounterState::Expired);
    EXPECT_EQ(runner.Actual()[0], (TActualTimes{86390, 86410}));
}

TEST_F(Runner, EndsAtCueFollowsTheWallClock) {
    TCue cue = Cue(0);
    cue.EndsAt = k10h + 600;
    cue.Mode = CounterMode::CountDownToMin;
    runner.SetShow(ShowOf({cue}));
    // The end is k10h+600. Running 20 seconds after loading leaves 580, so the count follows the
    // wall clock, not the loaded duration.
    runner.Load(0);
    // Loaded early: the time until the end shrinks while the operator waits to Run.
    clock.second += 20;
    engine.actRun.Execute();
    // Flushes anything the Run posted before the count is checked.
    RunPosted();
    EXPECT_EQ(engine.Counter.Count, 580);
    struct Step {
        const char* name;
        int clockChange;
        std::int32_t count;
    } steps[] = {
        {"the tick alone", 0, 579},
        {"clock set forward a minute", 60, 518},
        {"clock set back two minutes", -120, 637},
        // A tick that comes late: two seconds of the wall clock in one tick.
        {"a late tick", 1, 635},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        clock.second += step.clockChange;
        Seconds(1);
        EXPECT_EQ(engine.Counter.Count, step.count);
        EXPECT_EQ(State(), CounterState::Running);
    }
    // Past the end it counts on in overtime with the wall clock.
    clock.second = k10h + 610;
    Seconds(1);
    EXPECT_EQ(engine.Counter.Count, -11);
}

TEST_F(Runner, OffsetWhileRunningPausedAndInOvertime) {
    TCue first = Cue(60);
    first.ScheduledStart = k10h;
    first.Mode = CounterMode::CountDownToMin;
    runner.SetShow(ShowOf({first, Cue(60)}));
    // No cue is loaded yet, so there is no offset.
    EXPECT_EQ(runner.Offset(), std::nullopt);
    runner.Load(0);
    EXPECT_EQ(runner.Offset(), 0);
    engine.actRun.Execute();
    Seconds(10);
    EXPECT_EQ(runner.Offset(), 0) << "running on time";
    engine.actPause.Execute();
    clock.second += 15;
    EXPECT_EQ(runner.Offset(), 15) << "a pause puts the show behind";
    engine.actRun.Execute();
    // 10 + 50 seconds run use up the 60-second cue exactly, so the count reaches 0 and the offset
    // is unchanged.
    Seconds(50);
    EXPECT_EQ(engine.Counter.Count, 0);
    EXPECT_EQ(runner.Offset(), 15);
    Seconds(7);
    EXPECT_LT(engine.Counter.Count, 0);
    // Seven seconds into overtime, the expected end is now, which is 15 + 7 behind.
    EXPECT_EQ(runner.Offset(), 22) << "overtime still runs: it ends now at the earliest";
    // Loaded early, the next cue puts the show ahead of its schedule.
    TCue early = Cue(60);
    early.ScheduledStart = k10h;
    runner.SetShow(ShowOf({early}));
    // Loaded 30 seconds before its scheduled start, the cue puts the show 30 seconds ahead.
    clock.second = k10h - 30;
    runner.Load(0);
    EXPECT_EQ(runner.Offset(), -30);
    // A show without a scheduled start has no offset.
    runner.SetShow(ShowOf({Cue(60)}));
    runner.Load(0);
    EXPECT_EQ(runner.Offset(), std::nullopt);
}

TEST_F(Runner, OffsetChangesAreNoticed) {
    TCue cue = Cue(60);
    cue.ScheduledStart = k10h;
    runner.SetShow(ShowOf({cue}));
    runner.Load(0);
    std::vector<std::optional<std::int64_t>> seen;
    // Records the offset at each notice, so the test can check what watchers saw.
    runner.Changed.Watch([&] { seen.push_back(runner.Offset()); });
    engine.actRun.Execute();
    Seconds(1);
    engine.actPause.Execute();
    clock.second += 5;
    engine.actRun.Execute();
    ASSERT_FALSE(seen.empty());
    // The Run after the five paused seconds notifies watchers with the new offset.
    EXPECT_EQ(seen.back(), 5);
}

} // namespace
