// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CounterMode.hpp"
#include "Timecode.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// What the timer does when a cue's count ends.
enum class CueEndAction { None, LoadNext, RunNext };

// "None", "Load Next", "Run Next": how a show file and the program name the end actions.
std::string_view CueEndActionName(CueEndAction action);

// The caption of a counting mode as the program names it, "Count Down (T+ to Zero)"; empty for
// a mode that does not count.
std::string_view CounterModeCaption(CounterMode mode);

// A cue's timecodes are labels, "01:00:00:00", without a rate of their own: the incoming
// timecode's rate says what they mean when they are used. They are held at 30 frames a second,
// which takes every label of every rate (frames 0 to 29).
constexpr TimecodeRate kCueTimecodeRate = TimecodeRate::Fps30;

// A cue's timecode from "HH:MM:SS:FF" (';' also taken before the frames, as drop-frame writes
// it); none for text that is not one.
std::optional<TTimecode> ParseCueTimecode(std::string_view text);

// The longest title, in characters (Unicode code points, not bytes).
constexpr std::size_t kLongestCueTitle = 200;

// One step of a show. All times are in seconds.
struct TCue {
    // One line.
    std::string Title;
    std::string Speaker;
    // May hold line breaks, always as "\n".
    std::string Notes;
    // The length of the count, 0 to 99:59:59; unused (0) when EndsAt or EndsAtTimecode holds
    // where the count ends.
    std::int32_t Duration = 0;
    // The time of day, in seconds since midnight, that the cue counts down to.
    std::optional<std::int32_t> EndsAt;
    // The timecode of the incoming video that the cue counts down to; unused when EndsAt holds a
    // time. Held at kCueTimecodeRate, as are all of a cue's timecodes.
    std::optional<TTimecode> EndsAtTimecode;
    // How long before the end the warning comes.
    std::optional<std::int32_t> Warning;
    // One of the four counting modes.
    CounterMode Mode = CounterMode::CountDownToZero;
    // The time of day the cue is planned to start; without one it follows the cue before it.
    std::optional<std::int32_t> ScheduledStart;
    CueEndAction EndAction = CueEndAction::None;
    // The cue loads and runs itself when the incoming timecode passes this one.
    std::optional<TTimecode> StartAtTimecode;
    // A skipped cue stays in the show but is never run and takes no time in the schedule.
    bool Skip = false;
    // The values of the show file's columns that the program does not know, by column name as
    // the file spells it, so that saving the show gives them back. Empty values are not held.
    std::map<std::string, std::string, std::less<>> ExtraColumns;

    bool operator==(const TCue&) const = default;
};

// Whether the cue counts for its Duration; otherwise it counts down to a time of day or a
// timecode, and its length depends on when it starts.
bool CountsForItsDuration(const TCue& cue);

} // namespace quorvane
