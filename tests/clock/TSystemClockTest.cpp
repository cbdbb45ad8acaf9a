// SPDX-License-Identifier: GPL-3.0-or-later

#include "TSystemClock.hpp"

#include <QElapsedTimer>
#include <QTime>
#include <gtest/gtest.h>

TEST(TSystemClock, SeparatorBetweenTheHourAndTheMinuteFields) {
    struct {
        const char* name;
        const char* format;
        const char* separator;
    } cases[] = {
        {"a colon", "HH:mm:ss", ":"},
        {"a full stop in a 12-hour format", "h.mm AP", "."},
        {"quoted text between the fields", "HH' h 'mm", "h"},
        {"no separator at all", "HHmm", ":"},
        {"no minute field", "HH", ":"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSystemClock::SeparatorOf(QLatin1String(c.format)), c.separator) << c.name;
}

// The time of day is kept between reads; it must still follow the system clock into the next
// second, and never read a second the local clock has not reached or has already left.
TEST(TSystemClock, SecondOfDayFollowsTheLocalClockAcrossSeconds) {
    const TSystemClock clock;
    int first = -1;
    bool moved = false;
    QElapsedTimer waited;
    waited.start();
    while (!moved && waited.elapsed() < 5000) {
        const int before = QTime::currentTime().msecsSinceStartOfDay() / 1000;
        const int read = clock.SecondOfDay();
        const int after = QTime::currentTime().msecsSinceStartOfDay() / 1000;
        // Across midnight the three reads wrap; only ordinary seconds are checked.
        if (before <= after) {
            EXPECT_GE(read, before);
            EXPECT_LE(read, after);
        }
        if (first < 0)
            first = read;
        moved = read != first;
    }
    EXPECT_TRUE(moved);
}
