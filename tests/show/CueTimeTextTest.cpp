// SPDX-License-Identifier: GPL-3.0-or-later

#include "CueTimeText.hpp"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// One row per input: a name printed when the check fails, the text to parse, and the seconds
// expected, where nullopt means the parser must refuse the text.
struct ParseCase {
    const char* name;
    const char* text;
    std::optional<std::int32_t> seconds;
};

// In h:mm:ss the minutes and seconds stop at 59, but in a two-part form the first number may pass
// 59: "90:00" is 90 × 60 = 5400. Units must come in h, m, s order, each at most once. The longest
// accepted is 99:59:59 = 99 × 3600 + 59 × 60 + 59 = 359999 seconds, so "100:00:00" and the bare
// "360000" are refused.
const ParseCase durationCases[] = {
    {"hours, minutes and seconds", "1:02:03", 3723},
    {"minutes and seconds", "45:00", 2700},
    {"minutes past 59 before the seconds", "90:00", 5400},
    {"seconds", "90s", 90},
    {"minutes", "10m", 600},
    {"hours", "1h", 3600},
    {"hours and minutes", "1h30m", 5400},
    {"minutes and seconds in capitals with a space", "2M 30S", 150},
    {"a bare number is seconds", "125", 125},
    {"spaces around are ignored", "  45:00 ", 2700},
    {"zero", "0", 0},
    {"the longest time", "99:59:59", 359999},
    {"the longest time in units", "99h59m59s", 359999},
    {"one second more is too long", "100:00:00", std::nullopt},
    {"a bare number past the longest time", "360000", std::nullopt},
    {"words", "7 minutes", std::nullopt},
    {"a unit twice", "1m2m", std::nullopt},
    {"units out of order", "30m1h", std::nullopt},
    {"a unit without a number", "h", std::nullopt},
    {"a number without a unit after a unit", "1h30", std::nullopt},
    {"seconds of one digit", "1:2", std::nullopt},
    {"sixty seconds", "1:60", std::nullopt},
    {"sixty minutes inside h:mm:ss", "1:60:00", std::nullopt},
    {"a sign", "-5", std::nullopt},
    {"a fraction", "1.5", std::nullopt},
    {"more digits than any duration holds", "99999999999999999999", std::nullopt},
    {"empty", "", std::nullopt},
};

TEST(CueTimeText, ParsesEveryDurationFormAndRefusesTheRest) {
    for (const ParseCase& c : durationCases)
        EXPECT_EQ(ParseDuration(c.text), c.seconds) << c.name;
}

// The reader tells "too long" from "no duration" by the unbounded parse.
TEST(CueTimeText, TheUnboundedParseKeepsDurationsPastTheLongest) {
    // 100:00:00 is 360000 seconds, one past the bounded limit: only the unbounded parse keeps it,
    // while text that is no duration stays nullopt in both.
    EXPECT_EQ(ParseDurationUnbounded("100:00:00"), 360000);
    EXPECT_EQ(ParseDurationUnbounded("7 minutes"), std::nullopt);
}

// Times of day are seconds past midnight: 14:30 is 14 × 3600 + 30 × 60 = 52200. With AM or PM the
// hour must be 1 to 12, 12 AM giving 0 and 12 PM giving 43200. Without a suffix the hour runs 0 to
// 23.
const ParseCase timeOfDayCases[] = {
    {"hours and minutes", "14:30", 52200},
    {"hours, minutes and seconds", "14:30:15", 52215},
    {"one-digit hour", "9:05", 32700},
    {"midnight on the 24-hour clock", "0:00", 0},
    {"the last second of the day", "23:59:59", 86399},
    {"afternoon", "2:30 PM", 52200},
    {"afternoon in small letters without a space", "2:30pm", 52200},
    {"morning with seconds", "2:30:15 am", 9015},
    {"12 AM is midnight", "12:00 AM", 0},
    {"12 PM is noon", "12:00 PM", 43200},
    {"24 is no hour", "24:00", std::nullopt},
    {"13 is no hour on the 12-hour clock", "13:00 PM", std::nullopt},
    {"0 is no hour on the 12-hour clock", "0:30 AM", std::nullopt},
    {"minutes of one digit", "14:3", std::nullopt},
    {"sixty minutes", "14:60", std::nullopt},
    {"no minutes", "14", std::nullopt},
    {"a duration in units", "2h", std::nullopt},
    {"another suffix", "2:30 XM", std::nullopt},
};

TEST(CueTimeText, ParsesTimesOfDayOnBothClocks) {
    for (const ParseCase& c : timeOfDayCases)
        EXPECT_EQ(ParseTimeOfDay(c.text), c.seconds) << c.name;
}

// Durations are written with an unpadded hour and times of day with a padded one, so 0 gives
// "0:00:00" and "00:00:00".
TEST(CueTimeText, WritesDurationsAndTimesOfDayInTheirFileForms) {
    EXPECT_EQ(DurationText(0), "0:00:00");
    EXPECT_EQ(DurationText(3723), "1:02:03");
    EXPECT_EQ(DurationText(359999), "99:59:59");
    EXPECT_EQ(TimeOfDayText(0), "00:00:00");
    EXPECT_EQ(TimeOfDayText(52215), "14:30:15");
    EXPECT_EQ(TimeOfDayText(86399), "23:59:59");
}

} // namespace
