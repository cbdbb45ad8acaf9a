// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TShow.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// Schedule times are seconds since midnight of the day the show starts. A show that runs past
// midnight goes on counting: 00:30 the next day is 88200, so times only grow along a show.
struct TCueSlot {
    std::int64_t Start = 0;
    std::int64_t End = 0;

    bool operator==(const TCueSlot&) const = default;
};

// When each cue of the show is planned to start and end, one entry per cue.
//
// Skipped cues are left out as if deleted: they have no slot and take no time, and their own
// Scheduled Start and Ends At count for nothing. The show starts at the Scheduled Start of its
// first cue that is not skipped; without one there is no schedule and every entry is none.
// A later cue with a Scheduled Start starts then, however the cues before it ran: the first
// occurrence of that time of day at or after the show's start, so 00:30 in a show that starts at
// 19:00 is the next day. Any other cue starts when the cue before it ends. A cue ends at its start
// plus its duration, or, counting down to an Ends At, at the first occurrence of that time of day
// at or after its start (the same time ends it at once), or, counting down to an Ends At
// Timecode, at its start plus its TimecodeLength; without one it takes no time.
std::vector<std::optional<TCueSlot>> ScheduleOf(const TShow& show);

// The whole seconds from a cue's Start At Timecode to its Ends At Timecode, read as 30 frames a
// second (a fraction of a second left over counts for nothing; an end at or before the start is 0,
// as a video's timecode does not wrap within a roll). None unless the cue has both: how long
// the video runs before its end is then unknown.
std::optional<std::int64_t> TimecodeLength(const TCue& cue);

// How far the show runs behind its schedule (positive) or ahead of it (negative), in seconds:
// the running cue is expected to end at `now` plus its `timeLeft`, against its `scheduledEnd`.
// A cue in overtime (negative time left) is still running, so it ends now at the earliest. `now`
// is on the schedule's scale: past midnight it is more than a day.
std::int64_t ScheduleOffset(std::int64_t scheduledEnd, std::int64_t now, std::int64_t timeLeft);

// The offset as the operator reads it: "+02:30", "−01:00" (a true minus sign, U+2212), "+00:00"
// on time, "+1:02:03" from an hour on.
std::string OffsetText(std::int64_t offset);

// "behind", "ahead" or "on time".
std::string_view OffsetWord(std::int64_t offset);

} // namespace quorvane
