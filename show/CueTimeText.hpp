// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

constexpr std::int32_t kSecondsPerDay = 24 * 3600;

// A duration as a show file gives it, in seconds: "1:02:03" (h:mm:ss), "45:00" (mm:ss, the
// minutes may pass 59), "90s", "10m", "1h30m" (hours, minutes and seconds each at most once and
// in that order, letters in either case, spaces between the parts allowed) or a bare number of
// seconds. Spaces around the text are ignored; a sign is not a duration. No upper bound, so that
// a reader can tell a duration that is too long from text that is none.
std::optional<std::int64_t> ParseDurationUnbounded(std::string_view text);

// As above, held to the longest time the timer counts, 99:59:59.
std::optional<std::int32_t> ParseDuration(std::string_view text);

// A time of day in seconds since midnight: "14:30", "14:30:15" on the 24-hour clock, or "2:30 PM",
// "2:30:15 am" on the 12-hour clock, where 12:00 AM is midnight and 12:00 PM is noon. Spaces
// around the text are ignored.
std::optional<std::int32_t> ParseTimeOfDay(std::string_view text);

// "h:mm:ss": "0:45:00", "99:59:59". `seconds` is not negative.
std::string DurationText(std::int64_t seconds);

// "HH:MM:SS" on the 24-hour clock; `seconds` is in [0, kSecondsPerDay).
std::string TimeOfDayText(std::int32_t seconds);

// Spaces and tabs, which a spreadsheet may leave around a field.
bool IsBlank(char c);
std::string_view TrimBlanks(std::string_view text);

} // namespace quorvane
