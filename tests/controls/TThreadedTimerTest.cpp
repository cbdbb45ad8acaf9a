// SPDX-License-Identifier: GPL-3.0-or-later

#include "TThreadedTimer.hpp"
#include "Eventually.hpp"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

using quorvane::testing::Eventually;

namespace {

// Runs the event loop for `ms` and returns the times (ms since start) at which the timer fired.
std::vector<qint64> Record(TThreadedTimer& timer, int ms,
                           const std::function<void()>& during = {}) {
    std::vector<qint64> at;
    QElapsedTimer clock;
    clock.start();
    timer.OnTimer = [&] { at.push_back(clock.elapsed()); };
    if (during)
        during();
    QTest::qWait(ms);
    timer.OnTimer = nullptr;
    return at;
}

} // namespace

TEST(TThreadedTimer, EnablingStartsAFullPeriodLater) {
    TThreadedTimer timer;
    timer.SetInterval(100);
    const auto at = Record(timer, 250, [&] { timer.SetEnabled(true); });
    ASSERT_GE(at.size(), 1u);
    EXPECT_GE(at[0], 95);
}

TEST(TThreadedTimer, DisabledTimerDropsItsEventAndReenablingRestartsThePeriod) {
    TThreadedTimer timer;
    timer.SetInterval(100);
    timer.SetEnabled(true);
    QTest::qWait(60);
    const auto at = Record(timer, 130, [&] {
        timer.SetEnabled(false);
        timer.SetEnabled(true);
    });
    ASSERT_EQ(at.size(), 1u);
    EXPECT_GE(at[0], 95);
}

TEST(TThreadedTimer, ChangedIntervalRestartsSameIntervalDoesNot) {
    TThreadedTimer timer;
    timer.SetInterval(100);
    timer.SetEnabled(true);
    QTest::qWait(60);
    auto at = Record(timer, 60, [&] { timer.SetInterval(100); });
    EXPECT_EQ(at.size(), 1u); // the original schedule, due 40 ms later
    at = Record(timer, 150, [&] { timer.SetInterval(120); });
    ASSERT_GE(at.size(), 1u);
    EXPECT_GE(at[0], 115);
}

TEST(TThreadedTimer, ZeroIntervalNeverFiresWithoutAllowZero) {
    TThreadedTimer timer;
    timer.SetInterval(0);
    const auto at = Record(timer, 50, [&] { timer.SetEnabled(true); });
    EXPECT_TRUE(at.empty());
}

TEST(TThreadedTimer, ExceptionFromTheHandlerIsDiscarded) {
    TThreadedTimer timer;
    timer.SetInterval(20);
    int calls = 0;
    timer.OnTimer = [&] {
        ++calls;
        throw std::runtime_error("boom");
    };
    timer.SetEnabled(true);
    QTest::qWait(110);
    EXPECT_GE(calls, 2);
}

TEST(TThreadedTimer, BlockedThreadGetsOneEventNotABurst) {
    TThreadedTimer timer;
    timer.SetInterval(20);
    timer.SetEnabled(true);
    QTest::qSleep(110); // the UI thread is blocked for several periods
    int calls = 0;
    timer.OnTimer = [&] { ++calls; };
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}

// A timer with slack fires in the wake-up of another timer of its group whose event comes within
// the slack, never before its own due time; alone, it fires when the slack has run out. Whether an
// event shared a wake-up shows by a flag that the tick sets and a posted event clears: posted
// events run before the event loop waits again.
TEST(TThreadedTimer, SlackSharesTheWakeUpsOfItsGroupAndIsNeverEarly) {
    const auto group = std::make_shared<TThreadedTimer::Group>();
    TThreadedTimer tick(nullptr, group);
    TThreadedTimer assertion(nullptr, group);
    tick.SetInterval(50);
    assertion.SetInterval(100);
    assertion.SetSlack(50);
    QObject context;
    bool inTickWakeUp = false;
    int ticks = 0;
    tick.OnTimer = [&] {
        ++ticks;
        inTickWakeUp = true;
        QMetaObject::invokeMethod(
            &context, [&] { inTickWakeUp = false; }, Qt::QueuedConnection);
    };
    QElapsedTimer clock;
    std::vector<qint64> shared;
    std::vector<qint64> alone;
    assertion.OnTimer = [&] { (inTickWakeUp ? shared : alone).push_back(clock.elapsed()); };

    clock.start();
    tick.SetEnabled(true);
    QTest::qWait(20); // out of step with the tick
    assertion.SetEnabled(true);
    ASSERT_TRUE(Eventually([&] { return shared.size() + alone.size() >= 5; }, 10000));
    EXPECT_TRUE(alone.empty()) << alone.size() << " of " << shared.size() + alone.size();
    ASSERT_FALSE(shared.empty());
    EXPECT_GE(shared.front(), 20 + 100);

    // Without the tick the assertion keeps coming, each within its period and slack.
    tick.SetEnabled(false);
    QCoreApplication::processEvents();
    const std::size_t before = alone.size();
    const qint64 since = clock.elapsed();
    ASSERT_TRUE(Eventually([&] { return alone.size() >= before + 3; }, 10000));
    EXPECT_GE(alone[before], since);
}
