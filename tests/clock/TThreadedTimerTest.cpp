// SPDX-License-Identifier: GPL-3.0-or-later

#include "TThreadedTimer.hpp"
#include "Eventually.hpp"

#include <QElapsedTimer>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

using quorvane::testing::Eventually;

namespace {

using Clock = TThreadedTimer::Clock;
using std::chrono::milliseconds;

// A timer on a clock the test steps. Qt still brings the wake-ups, as many real milliseconds
// later as the stepped clock said were left; what the timer does at one depends only on the
// stepped time, however late a loaded machine brings it.
class SteppedTimer : public ::testing::Test {
protected:
    const Clock::time_point start{std::chrono::hours(1)};
    Clock::time_point now = start;
    TThreadedTimer timer{nullptr, nullptr, [this] { return now; }};

    void At(int ms) { now = start + milliseconds(ms); }
    long long Ms(Clock::time_point t) const {
        return std::chrono::duration_cast<milliseconds>(t - start).count();
    }
    long long Due() const { return Ms(timer.Due()); }
};

} // namespace

// The interval counts from the moment of enabling; events keep to that schedule.
TEST_F(SteppedTimer, EnablingOrReenablingStartsAFullPeriodLater) {
    timer.SetInterval(100);
    At(40);
    timer.SetEnabled(true);
    EXPECT_EQ(Due(), 140);
    At(100);
    timer.SetEnabled(false);
    timer.SetEnabled(true);
    EXPECT_EQ(Due(), 200) << "re-enabling restarts the period";
}

// The engine sets its tick's interval at every Run; the same interval must leave the schedule
// alone, or the count would slip by a part of a second each time.
TEST_F(SteppedTimer, ChangedIntervalRestartsSameIntervalDoesNot) {
    timer.SetInterval(100);
    At(0);
    timer.SetEnabled(true);
    At(60);
    timer.SetInterval(100);
    EXPECT_EQ(Due(), 100);
    timer.SetInterval(120);
    EXPECT_EQ(Due(), 180);
}

// An event comes at the stepped time `at` after enabling at 0; the next one falls due on the
// fixed schedule whatever made this one late. Each row looks at the first event only: a later
// wake-up, with the clock no longer stepped, says nothing.
TEST(TThreadedTimerSchedule, ALateEventDoesNotMoveTheNextDueTime) {
    struct Case {
        const char* name;
        int at;
        long long nextDue;
    };
    const Case cases[] = {
        {"on time", 100, 200},
        {"late within its period: no drift", 130, 200},
        {"late by exactly a period: the missed point is skipped", 200, 300},
        {"the UI thread blocked for several periods: one event, then the next point ahead", 470,
         500},
    };
    for (const Case& c : cases) {
        const Clock::time_point start{std::chrono::hours(1)};
        Clock::time_point now = start;
        TThreadedTimer timer(nullptr, nullptr, [&now] { return now; });
        timer.SetInterval(100);
        timer.SetEnabled(true);
        std::vector<long long> nextDue;
        timer.OnTimer = [&] {
            nextDue.push_back(
                std::chrono::duration_cast<milliseconds>(timer.Due() - start).count());
        };
        now = start + milliseconds(c.at);
        ASSERT_TRUE(Eventually([&] { return !nextDue.empty(); }, 10000)) << c.name;
        EXPECT_EQ(nextDue.front(), c.nextDue) << c.name;
    }
}

// On the real clock, an event never comes before its interval, however busy the machine.
TEST(TThreadedTimer, EnablingStartsAFullPeriodLater) {
    TThreadedTimer timer;
    timer.SetInterval(100);
    std::vector<qint64> at;
    QElapsedTimer clock;
    clock.start();
    timer.OnTimer = [&] { at.push_back(clock.elapsed()); };
    timer.SetEnabled(true);
    ASSERT_TRUE(Eventually([&] { return at.size() >= 3; }, 10000));
    for (std::size_t n = 0; n < at.size(); ++n)
        EXPECT_GE(at[n], 95 + 100 * static_cast<qint64>(n)) << "event " << n;
}

// Disabling drops an event whose time has come but which the UI thread has not yet delivered;
// nothing comes while disabled.
TEST(TThreadedTimer, DisabledTimerDeliversNothingNotEvenAnEventOnItsWay) {
    TThreadedTimer timer;
    timer.SetInterval(20);
    int calls = 0;
    timer.OnTimer = [&] { ++calls; };
    timer.SetEnabled(true);
    QTest::qSleep(60); // the event is due, the UI thread busy
    timer.SetEnabled(false);
    QTest::qWait(100);
    EXPECT_EQ(calls, 0);
}

TEST(TThreadedTimer, ZeroIntervalNeverFiresWithoutAllowZero) {
    TThreadedTimer timer;
    timer.SetInterval(0);
    int calls = 0;
    timer.OnTimer = [&] { ++calls; };
    timer.SetEnabled(true);
    QTest::qWait(50);
    EXPECT_EQ(calls, 0);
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
    EXPECT_TRUE(Eventually([&] { return calls >= 2; }, 10000));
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
