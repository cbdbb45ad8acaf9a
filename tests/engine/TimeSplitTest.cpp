// SPDX-License-Identifier: GPL-3.0-or-later

#include "TimeSplit.hpp"

#include <climits>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// One split case: a time in seconds and the hours, minutes and seconds it must split into.
struct SplitCase {
    const char* name;
    std::int32_t seconds;
    TTimeSplit split;
};

// A negative input splits by its magnitude, and the hours are never capped. INT32_MIN has
// magnitude 2147483648, which is 596523 × 3600 + 14 × 60 + 8.
const SplitCase splitCases[] = {
    {"zero", 0, {0, 0, 0}},
    {"the last second of the first minute", 59, {0, 0, 59}},
    {"one minute carries into the minutes", 60, {0, 1, 0}},
    {"the last second of the first hour", 3599, {0, 59, 59}},
    {"one hour carries into the hours", 3600, {1, 0, 0}},
    {"the longest time", kLongestTime, {99, 59, 59}},
    {"one second past the longest time leaves the hours uncapped", kLongestTime + 1, {100, 0, 0}},
    {"a negative time splits as its magnitude", -3661, {1, 1, 1}},
    {"INT32_MIN has a magnitude in 64 bits", INT32_MIN, {596523, 14, 8}},
};

TEST(TimeSplit, SplitsSecondsIntoHoursMinutesAndSeconds) {
    for (const SplitCase& c : splitCases)
        EXPECT_EQ(SplitSeconds(c.seconds), c.split) << c.name;
}

TEST(TimeSplit, JoinUndoesTheSplitOfEveryTimeTheEditorsHold) {
    for (const SplitCase& c : splitCases) {
        // Only non-negative cases are joined back, because the split drops the sign.
        if (c.seconds >= 0) {
            EXPECT_EQ(JoinSeconds(c.split), c.seconds) << c.name;
        }
    }
}

// Typed texts are not held to the editors' ranges: "75" minutes or a huge number of hours.
TEST(TimeSplit, JoinTakesFieldsBeyondTheirRangesWithoutOverflow) {
    EXPECT_EQ(JoinSeconds({0, 75, 0}), 4500);
    // INT_MAX hours is far beyond 32 bits. The expected value can only match if JoinSeconds
    // produces it without wrapping.
    EXPECT_EQ(JoinSeconds({INT_MAX, 0, 0}), static_cast<std::int64_t>(INT_MAX) * 3600);
}

} // namespace
