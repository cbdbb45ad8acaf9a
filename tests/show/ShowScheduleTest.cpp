// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShowSchedule.hpp"

#include <climits>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Hours past 23 stand for the next day, e.g. Hm(24, 15) is 87300.
constexpr std::int64_t Hm(std::int64_t hours, std::int64_t minutes) {
    return hours * 3600 + minutes * 60;
}

// The test speaks int64 while TCue stores 32-bit fields, hence the casts.
TCue Lasting(std::int64_t duration, std::optional<std::int64_t> scheduledStart = std::nullopt) {
    TCue cue;
    cue.Duration = static_cast<std::int32_t>(duration);
    if (scheduledStart) {
        cue.ScheduledStart = static_cast<std::int32_t>(*scheduledStart);
    }
    return cue;
}

// Duration stays 0; the length comes from EndsAt.
TCue EndingAt(std::int64_t endsAt, std::optional<std::int64_t> scheduledStart = std::nullopt) {
    TCue cue = Lasting(0, scheduledStart);
    cue.EndsAt = static_cast<std::int32_t>(endsAt);
    return cue;
}

// A cue counting down to the timecode `ends`, started at the timecode `starts` when there is one;
// both are in frames at 30 a second.
TCue EndingAtTimecode(std::int64_t ends, std::optional<std::int64_t> starts = std::nullopt) {
    TCue cue;
    cue.EndsAtTimecode = TimecodeAt(ends, kCueTimecodeRate);
    if (starts) {
        cue.StartAtTimecode = TimecodeAt(*starts, kCueTimecodeRate);
    }
    return cue;
}

// Frames at 30 a second.
constexpr std::int64_t Frames(std::int64_t hours, std::int64_t minutes, std::int64_t seconds,
                              std::int64_t frames) {
    // E.g. Frames(1, 2, 30, 29) is ((62 * 60) + 30) * 30 + 29 = 112529.
    return ((hours * 60 + minutes) * 60 + seconds) * 30 + frames;
}

TCue Skipped(TCue cue) {
    cue.Skip = true;
    return cue;
}

using Slot = std::optional<TCueSlot>;

// slots holds one entry per cue, nullopt where a cue gets no place in the schedule.
struct ScheduleCase {
    const char* name;
    std::vector<TCue> cues;
    std::vector<Slot> slots;
};

// Slots are seconds from the show day's midnight and run past 86400 into the next day. A Scheduled
// Start wins over the previous end, even when that overlaps it (9:45 against 9:50). An Ends At
// before its start adds a day (8:00 from 9:00 is 32:00). A timecode cue lasts end minus start in
// whole seconds: 1:02:30;29 less 1:00:00;00 is 150 seconds, and 320 frames is 10 seconds.
const ScheduleCase scheduleCases[] = {
    {"three cues with durations follow each other from the show's start",
     {Lasting(600, Hm(9, 0)), Lasting(1800), Lasting(300)},
     {TCueSlot{Hm(9, 0), Hm(9, 10)}, TCueSlot{Hm(9, 10), Hm(9, 40)},
      TCueSlot{Hm(9, 40), Hm(9, 45)}}},
    {"a Scheduled Start in the middle holds whether the cues before end early or late",
     {Lasting(600, Hm(9, 0)), Lasting(600, Hm(9, 30)), Lasting(600), Lasting(600, Hm(9, 45)),
      Lasting(60)},
     {TCueSlot{Hm(9, 0), Hm(9, 10)}, TCueSlot{Hm(9, 30), Hm(9, 40)}, TCueSlot{Hm(9, 40), Hm(9, 50)},
      TCueSlot{Hm(9, 45), Hm(9, 55)}, TCueSlot{Hm(9, 55), Hm(9, 56)}}},
    {"an Ends At cue across midnight ends the next day and the show counts on",
     {Lasting(1800, Hm(23, 0)), EndingAt(Hm(0, 15)), Lasting(600), Lasting(60, Hm(1, 0))},
     {TCueSlot{Hm(23, 0), Hm(23, 30)}, TCueSlot{Hm(23, 30), Hm(24, 15)},
      TCueSlot{Hm(24, 15), Hm(24, 25)}, TCueSlot{Hm(25, 0), Hm(25, 1)}}},
    {"an Ends At earlier in the day than its start is the next day's",
     {EndingAt(Hm(8, 0), Hm(9, 0))},
     {TCueSlot{Hm(9, 0), Hm(32, 0)}}},
    {"an Ends At at its own start ends it at once",
     {EndingAt(Hm(9, 0), Hm(9, 0))},
     {TCueSlot{Hm(9, 0), Hm(9, 0)}}},
    {"skipped cues take no time and their own times count for nothing",
     {Lasting(600, Hm(9, 0)), Skipped(Lasting(3600)), Lasting(600),
      Skipped(Lasting(600, Hm(12, 0))), Skipped(EndingAt(Hm(13, 0))), Lasting(600)},
     {TCueSlot{Hm(9, 0), Hm(9, 10)}, std::nullopt, TCueSlot{Hm(9, 10), Hm(9, 20)}, std::nullopt,
      std::nullopt, TCueSlot{Hm(9, 20), Hm(9, 30)}}},
    {"a skipped first cue hands the show's start to the next cue",
     {Skipped(Lasting(600, Hm(8, 0))), Lasting(600, Hm(9, 0)), Lasting(600)},
     {std::nullopt, TCueSlot{Hm(9, 0), Hm(9, 10)}, TCueSlot{Hm(9, 10), Hm(9, 20)}}},
    {"without a first Scheduled Start there is no schedule, however later cues are planned",
     {Lasting(600), Lasting(600, Hm(9, 0))},
     {std::nullopt, std::nullopt}},
    {"a skipped first cue's Scheduled Start does not start the show",
     {Skipped(Lasting(600, Hm(9, 0))), Lasting(600)},
     {std::nullopt, std::nullopt}},
    {"an Ends At Timecode cue lasts from its Start At Timecode, a fraction of a second left over "
     "counting for nothing",
     {Lasting(600, Hm(9, 0)), EndingAtTimecode(Frames(1, 2, 30, 29), Frames(1, 0, 0, 0)),
      EndingAtTimecode(Frames(1, 0, 10, 10), Frames(0, 59, 59, 20)), Lasting(60)},
     {TCueSlot{Hm(9, 0), Hm(9, 10)}, TCueSlot{Hm(9, 10), Hm(9, 12) + 30},
      TCueSlot{Hm(9, 12) + 30, Hm(9, 12) + 40}, TCueSlot{Hm(9, 12) + 40, Hm(9, 13) + 40}}},
    {"an Ends At Timecode cue without a Start At Timecode, or ending before it, takes no time",
     {Lasting(600, Hm(9, 0)), EndingAtTimecode(Frames(1, 0, 0, 0)),
      EndingAtTimecode(Frames(1, 0, 0, 0), Frames(1, 0, 5, 0)), Lasting(60)},
     {TCueSlot{Hm(9, 0), Hm(9, 10)}, TCueSlot{Hm(9, 10), Hm(9, 10)},
      TCueSlot{Hm(9, 10), Hm(9, 10)}, TCueSlot{Hm(9, 10), Hm(9, 11)}}},
    {"a Start At Timecode alone changes nothing in the schedule",
     {Lasting(600, Hm(9, 0)), [] {
          TCue cue = Lasting(300);
          // The cue keeps its 300-second duration, because without EndsAtTimecode the start
          // timecode adds nothing.
          cue.StartAtTimecode = TTimecode{1, 0, 0, 0, kCueTimecodeRate};
          return cue;
      }()},
     {TCueSlot{Hm(9, 0), Hm(9, 10)}, TCueSlot{Hm(9, 10), Hm(9, 15)}}},
    {"a show of skipped cues only", {Skipped(Lasting(0, Hm(9, 0)))}, {std::nullopt}},
    {"an empty show", {}, {}},
};

TEST(ShowSchedule, PlansEachCueFromTheShowsStart) {
    for (const ScheduleCase& c : scheduleCases) {
        TShow show;
        show.Cues = c.cues;
        // Compares the whole vector, so the count of slots must match the count of cues as well.
        EXPECT_EQ(ScheduleOf(show), c.slots) << c.name;
    }
}

struct OffsetCase {
    const char* name;
    std::int64_t scheduledEnd;
    std::int64_t now;
    std::int64_t timeLeft;
    std::int64_t offset;
    const char* text;
    const char* word;
};

// The offset is now plus the time left minus the scheduled end, with negative time left counted as
// zero. For example, 9:50 + 750 - 10:00 = 150, and in overtime 10:05 + 0 - 10:00 = 300. Text is
// ±mm:ss below an hour and ±h:mm:ss from one hour up, with U+2212 for ahead; zero reads as "on
// time".
const OffsetCase offsetCases[] = {
    {"on time", Hm(10, 0), Hm(9, 50), 600, 0, "+00:00", "on time"},
    {"behind by two and a half minutes", Hm(10, 0), Hm(9, 50), 750, 150, "+02:30", "behind"},
    {"ahead by a minute", Hm(10, 0), Hm(9, 50), 540, -60, "\u221201:00", "ahead"},
    {"a second behind", Hm(10, 0), Hm(9, 50), 601, 1, "+00:01", "behind"},
    {"59:59 stays in minutes", Hm(10, 0), Hm(10, 0), 3599, 3599, "+59:59", "behind"},
    {"an hour shows the hours", Hm(10, 0), Hm(10, 0), 3600, 3600, "+1:00:00", "behind"},
    {"hours ahead", Hm(12, 0), Hm(9, 0), 3723, -(Hm(1, 57) + 57), "\u22121:57:57", "ahead"},
    {"overtime ends now at the earliest", Hm(10, 0), Hm(10, 5), -300, 300, "+05:00", "behind"},
    {"past midnight on the schedule's scale", Hm(24, 10), Hm(24, 5), 600, 300, "+05:00", "behind"},
};

TEST(ShowSchedule, TheOffsetComparesTheExpectedEndWithTheScheduledEnd) {
    for (const OffsetCase& c : offsetCases) {
        const std::int64_t offset = ScheduleOffset(c.scheduledEnd, c.now, c.timeLeft);
        EXPECT_EQ(offset, c.offset) << c.name;
        EXPECT_EQ(OffsetText(offset), c.text) << c.name;
        EXPECT_EQ(OffsetWord(offset), c.word) << c.name;
    }
}

TEST(ShowSchedule, TheMostNegativeOffsetStillHasAText) {
    // LLONG_MIN has no positive int64 counterpart. The test checks only the leading minus sign,
    // which takes three bytes in UTF-8.
    EXPECT_EQ(OffsetText(LLONG_MIN).substr(0, 3), "\u2212");
}

} // namespace
