// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// The frame rates that LTC and MIDI timecode carry. 29.97 is always drop-frame here: it is
// what video at that rate uses, and its timecode stays with the wall clock.
enum class TimecodeRate { Fps24, Fps25, Fps2997Drop, Fps30 };

// Frames in a timecode second: 24, 25, 30 and 30.
int NominalFramesPerSecond(TimecodeRate rate);
// Frames in a real second: 24, 25, 29.97 and 30.
double RealFramesPerSecond(TimecodeRate rate);
// "24", "25", "29.97 DF", "30".
std::string RateText(TimecodeRate rate);

// A timecode value: hours 0–23, minutes and seconds 0–59, frames below the rate's nominal
// frames per second; with drop-frame, frames 0 and 1 do not exist at the start of a minute
// that is not a multiple of ten.
struct TTimecode {
    int Hours = 0;
    int Minutes = 0;
    int Seconds = 0;
    int Frames = 0;
    TimecodeRate Rate = TimecodeRate::Fps25;

    bool operator==(const TTimecode&) const = default;
};

// Whether the fields are in range for the rate, drop-frame's missing labels included.
bool IsValid(const TTimecode& time);

// Frames counted from 00:00:00:00, the labels drop-frame skips not counted: the distance
// between two values of one rate is the difference of their frame numbers. `time` is valid.
std::int64_t FrameNumber(const TTimecode& time);
// The frames in 24 hours at the rate.
std::int64_t FramesPerDay(TimecodeRate rate);
// The value `frame` frames after 00:00:00:00, taken round the 24 hours.
TTimecode TimecodeAt(std::int64_t frame, TimecodeRate rate);
// The value `frames` frames after (before, when negative) `time`, round the 24 hours.
TTimecode AddFrames(const TTimecode& time, std::int64_t frames);

// Real seconds from `from` to `to` (negative when `to` comes first), both of one rate; no
// wrapping round midnight, as a video's timecode does not wrap within a roll.
double SecondsBetween(const TTimecode& from, const TTimecode& to);

// "01:04:30:00"; drop-frame separates the frames with ';' as video tools show it: "01:04:30;00".
std::string TimecodeText(const TTimecode& time);
// "01:04:30:00" or "01:04:30;00" (either separator before the frames), checked for the rate;
// spaces around the text are ignored.
std::optional<TTimecode> ParseTimecode(std::string_view text, TimecodeRate rate);

} // namespace quorvane
