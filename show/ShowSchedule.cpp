// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShowSchedule.hpp"

#include "CueTimeText.hpp"

#include <cstdio>

namespace quorvane {

namespace {

// The first moment at or after `from` whose time of day is `timeOfDay`.
std::int64_t NextOccurrence(std::int64_t from, std::int32_t timeOfDay) {
    // The double modulo keeps the wait within one day even when the time of day lies earlier than
    // from's: from 79200 with 1800 gives (−77400 + 86400) % 86400 = 9000, so 88200. A time equal
    // to from's gives no wait.
    const std::int64_t wait =
        ((timeOfDay - from) % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay;
    return from + wait;
}

} // namespace

std::vector<std::optional<TCueSlot>> ScheduleOf(const TShow& show) {
    // Skipped cues, the cues before the first one and, when that first cue has no scheduled start,
    // every cue keep an empty slot.
    std::vector<std::optional<TCueSlot>> schedule(show.Count());
    const std::optional<std::size_t> first = show.First();
    if (!first || !show.Cues[*first].ScheduledStart) {
        return schedule;
    }
    const std::int64_t showStart = *show.Cues[*first].ScheduledStart;
    std::int64_t previousEnd = showStart;
    for (std::size_t index = *first; index < show.Count(); ++index) {
        const TCue& cue = show.Cues[index];
        if (cue.Skip) {
            continue;
        }
        // A cue with its own start is placed after the show's start rather than after the previous
        // end, so gaps and overlaps between cues stay; the others follow straight on.
        const std::int64_t start =
            cue.ScheduledStart ? NextOccurrence(showStart, *cue.ScheduledStart) : previousEnd;
        std::int64_t end = start + cue.Duration;
        if (cue.EndsAt) {
            // An Ends At equal to the start's time of day gives the cue no length, not a whole
            // day.
            end = NextOccurrence(start, *cue.EndsAt);
        } else if (cue.EndsAtTimecode) {
            // Timecodes that cannot be read count as no length.
            end = start + TimecodeLength(cue).value_or(0);
        }
        schedule[index] = TCueSlot{start, end};
        previousEnd = end;
    }
    return schedule;
}

std::optional<std::int64_t> TimecodeLength(const TCue& cue) {
    if (!cue.EndsAtTimecode || !cue.StartAtTimecode) {
        return std::nullopt;
    }
    // The labels as 30 frames a second, whatever rate a value was given.
    const auto frameOf = [](TTimecode label) -> std::optional<std::int64_t> {
        label.Rate = kCueTimecodeRate;
        if (!IsValid(label)) {
            return std::nullopt;
        }
        return FrameNumber(label);
    };
    const std::optional<std::int64_t> end = frameOf(*cue.EndsAtTimecode);
    const std::optional<std::int64_t> start = frameOf(*cue.StartAtTimecode);
    if (!end || !start) {
        return std::nullopt;
    }
    // Whole seconds, rounded down: 1515 frames at 30 a second gives 50. An end at or before the
    // start gives 0.
    return *end > *start ? (*end - *start) / NominalFramesPerSecond(kCueTimecodeRate) : 0;
}

std::int64_t ScheduleOffset(std::int64_t scheduledEnd, std::int64_t now, std::int64_t timeLeft) {
    // Once the count has reached zero the end is expected now, so overtime adds to the offset:
    // scheduled end 3600, now 3500 and 200 left gives +100, behind.
    const std::int64_t expectedEnd = now + (timeLeft > 0 ? timeLeft : 0);
    return expectedEnd - scheduledEnd;
}

std::string OffsetText(std::int64_t offset) {
    // A true minus sign, not a hyphen; zero gets "+".
    const char* sign = offset < 0 ? "\u2212" : "+";
    // Unsigned, so that the most negative offset has a magnitude too.
    const std::uint64_t magnitude =
        offset < 0 ? 0 - static_cast<std::uint64_t>(offset) : static_cast<std::uint64_t>(offset);
    const unsigned long long hours = magnitude / 3600;
    const int minutes = static_cast<int>(magnitude / 60 % 60);
    const int seconds = static_cast<int>(magnitude % 60);
    char text[48];
    // Hours appear only when there are any: 3725 prints "+1:02:05", 125 prints "+02:05".
    if (hours > 0) {
        std::snprintf(text, sizeof text, "%s%llu:%02d:%02d", sign, hours, minutes, seconds);
    } else {
        std::snprintf(text, sizeof text, "%s%02d:%02d", sign, minutes, seconds);
    }
    return text;
}

std::string_view OffsetWord(std::int64_t offset) {
    if (offset > 0) {
        return "behind";
    }
    return offset < 0 ? "ahead" : "on time";
}

} // namespace quorvane
