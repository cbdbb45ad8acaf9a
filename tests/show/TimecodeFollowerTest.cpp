// SPDX-License-Identifier: GPL-3.0-or-later

#include "TimecodeFollower.hpp"

#include "TimeLeft.hpp"
#include "engine/EngineHarness.hpp"

#include <cmath>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

using R = TimecodeRate;

// The engine and the follower on virtual time: the fake timers' milliseconds are the steady
// clock, and the test delivers frames as a source would, one frame period apart.
struct Follower : ::testing::Test, EngineWorld {
    TTimecodeFollower follower{engine, timers, [this] { return timers.now * 1'000'000; }};
    double carry = 0; // sub-millisecond part of the frame periods passed

    Follower() { Prepare(0, 0); }

    // Advances the virtual time by one frame at the rate of `time`, then delivers `time`.
    void Frame(const TTimecode& time, bool running = true) {
        const double period = 1000.0 / RealFramesPerSecond(time.Rate) + carry;
        const auto ms = static_cast<long long>(period);
        carry = period - static_cast<double>(ms);
        timers.Advance(ms);
        follower.Receive({time, running, timers.now * 1'000'000});
    }
    // `count` frames from `from` on, one after another.
    TTimecode Roll(TTimecode from, int count) {
        for (int i = 0; i < count; ++i) {
            Frame(from);
            from = AddFrames(from, 1);
        }
        return AddFrames(from, -1);
    }
    std::int64_t Left() const { return *TimeLeftOf(engine); }
};

// At every frame the count is what is left until the target, rounded up as a count shows it,
// for every rate, drop-frame included; the engine's own tick never steps it in between.
TEST_F(Follower, CountIsTheTargetLessTheTimecodeAtEveryFrame) {
    for (const R rate : {R::Fps24, R::Fps25, R::Fps2997Drop, R::Fps30}) {
        SCOPED_TRACE(RateText(rate));
        Prepare(0, 0);
        const TTimecode target{1, 5, 0, 0, rate};
        follower.SetTarget(target);
        TTimecode now{1, 4, 0, 10, rate}; // across the drop-frame minute at 01:05:00
        for (int i = 0; i < 70 * NominalFramesPerSecond(rate); ++i) {
            Frame(now);
            // 01:05:00;00 is a label drop-frame skips: the target is the frame that stands for it.
            const double left = SecondsBetween(now, AtRate(target, rate));
            if (left > 0) {
                ASSERT_EQ(Left(), static_cast<std::int64_t>(std::ceil(left - 1e-9)))
                    << TimecodeText(now);
                ASSERT_TRUE(Counting(State())) << TimecodeText(now);
            } else {
                ASSERT_EQ(State(), CounterState::Expired) << TimecodeText(now);
            }
            now = AddFrames(now, 1);
        }
        EXPECT_EQ(engine.Counter.Count, 0);
        follower.SetTarget(std::nullopt);
        follower.Receive({now, false, timers.now * 1'000'000});
    }
}

TEST_F(Follower, WarningAndOvertimeFollowTheCountsOwnRules) {
    Prepare(2, 0, 5); // counts on past zero, warning at five seconds
    engine.Controls.btWarnActive.SetChecked(true);
    follower.SetTarget(TTimecode{0, 0, 10, 0, R::Fps25});
    TTimecode now = Roll({0, 0, 0, 0, R::Fps25}, 25 * 4 + 1); // 00:00:04:00: six seconds left
    EXPECT_EQ(State(), CounterState::Running);
    now = Roll(AddFrames(now, 1), 25); // 00:00:05:00: five left
    EXPECT_EQ(State(), CounterState::Warning);
    now = Roll(AddFrames(now, 1), 25 * 7); // 00:00:12:00: two seconds over
    EXPECT_EQ(Left(), -2);
    EXPECT_TRUE(Counting(State()));
}

TEST_F(Follower, StopHoldsAfterTheFreewheelAndRunningAgainResumes) {
    follower.SetTarget(TTimecode{0, 1, 0, 0, R::Fps25});
    const TTimecode last = Roll({0, 0, 0, 0, R::Fps25}, 25 * 10 - 5); // 00:00:09:19
    ASSERT_EQ(Left(), 51);
    // A dropout shorter than the freewheel: the count runs on across its second.
    timers.Advance(9 * 40);
    EXPECT_EQ(State(), CounterState::Running);
    EXPECT_EQ(Left(), 50);
    EXPECT_EQ(follower.StatusText(), "00:00:09:19 25 fps");
    timers.Advance(3 * 40);
    EXPECT_EQ(State(), CounterState::Paused);
    EXPECT_FALSE(follower.Running());
    EXPECT_EQ(follower.StatusText(), "no timecode");
    EXPECT_EQ(Left(), 50);
    timers.Advance(5000);
    EXPECT_EQ(Left(), 50);
    // The video rolls on from where it stopped.
    Roll(AddFrames(last, 1), 2);
    EXPECT_EQ(State(), CounterState::Running);
    EXPECT_EQ(Left(), 51);
}

TEST_F(Follower, JumpsMoveTheCountAtOnceAndBringItBackFromExpiry) {
    follower.SetTarget(TTimecode{1, 0, 30, 0, R::Fps25});
    Roll({1, 0, 10, 0, R::Fps25}, 3);
    ASSERT_EQ(Left(), 20);
    Frame({1, 0, 0, 0, R::Fps25}); // cued back
    EXPECT_EQ(Left(), 30);
    Frame({1, 0, 25, 0, R::Fps25}); // and forward
    EXPECT_EQ(Left(), 5);
    Frame({1, 0, 31, 0, R::Fps25}); // past the end
    EXPECT_EQ(State(), CounterState::Expired);
    Frame({1, 0, 20, 0, R::Fps25}); // and back before it
    EXPECT_EQ(State(), CounterState::Running);
    EXPECT_EQ(Left(), 10);
}

TEST_F(Follower, LocateHoldsTheCountWhereTheTimecodeWasPut) {
    follower.SetTarget(TTimecode{1, 0, 30, 0, R::Fps30});
    Roll({1, 0, 10, 0, R::Fps30}, 3);
    Frame({1, 0, 15, 0, R::Fps30}, false);
    EXPECT_EQ(State(), CounterState::Paused);
    EXPECT_EQ(Left(), 15);
    Roll({1, 0, 15, 1, R::Fps30}, 2);
    EXPECT_EQ(State(), CounterState::Running);
}

TEST_F(Follower, OperatorsPauseStandsWhileTimecodeRuns) {
    follower.SetTarget(TTimecode{0, 1, 0, 0, R::Fps25});
    TTimecode now = Roll({0, 0, 0, 0, R::Fps25}, 10);
    engine.actPause.Execute();
    now = Roll(AddFrames(now, 1), 50);
    EXPECT_EQ(State(), CounterState::Paused);
    // It stops and rolls again: a new roll runs the count.
    timers.Advance(2000);
    Roll(AddFrames(now, 1), 2);
    EXPECT_EQ(State(), CounterState::Running);
}

TEST_F(Follower, WithoutTimecodeTheOperatorsCountTicksOnItsOwn) {
    follower.SetTarget(TTimecode{0, 1, 0, 0, R::Fps25});
    Prepare(0, 10);
    engine.actRun.Execute();
    timers.Advance(2000);
    EXPECT_EQ(Left(), 8);
    // Timecode comes: it steps the count from here, and the engine's tick is off.
    Roll({0, 0, 30, 0, R::Fps25}, 25);
    EXPECT_EQ(Left(), 30);
}

TEST_F(Follower, WithoutATargetTheEngineTicksAsAlways) {
    Prepare(0, 10);
    engine.actRun.Execute();
    Roll({0, 0, 0, 0, R::Fps25}, 25);
    EXPECT_EQ(Left(), 9); // its own second, not the timecode's
    follower.SetTarget(TTimecode{0, 0, 30, 0, R::Fps25});
    EXPECT_EQ(Left(), 30);
    follower.SetTarget(std::nullopt);
    timers.Advance(1000);
    EXPECT_EQ(Left(), 29);
}

} // namespace
