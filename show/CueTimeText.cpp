// SPDX-License-Identifier: GPL-3.0-or-later

#include "CueTimeText.hpp"

#include "TimeSplit.hpp"

#include <cstdio>

namespace quorvane {

namespace {

// Nine digits keep every sum below in 64 bits, and no real duration needs more.
constexpr std::size_t kMostDigits = 9;

// Only ASCII digits count, whatever the locale.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Takes the run of digits at the front of `text`; none when it is empty or too long.
std::optional<std::int64_t> TakeNumber(std::string_view& text) {
    std::size_t length = 0;
    std::int64_t value = 0;
    while (length < text.size() && IsDigit(text[length])) {
        // The check runs before a tenth digit is added, so "999999999" is taken and "1234567890"
        // gives none.
        if (length == kMostDigits) {
            return std::nullopt;
        }
        value = value * 10 + (text[length] - '0');
        ++length;
    }
    if (length == 0) {
        return std::nullopt;
    }
    // The prefix is removed only on success, so a failed call leaves `text` where it was.
    text.remove_prefix(length);
    return value;
}

// The whole text as a number of digits.
std::optional<std::int64_t> WholeNumber(std::string_view text) {
    std::optional<std::int64_t> value = TakeNumber(text);
    // Anything after the digits, such as "12s" or "5 ", makes the whole text no number.
    return value && text.empty() ? value : std::nullopt;
}

// Minutes or seconds after a colon: two digits, below 60.
std::optional<std::int64_t> SixtiethPart(std::string_view text) {
    // Exactly two digits: "05" is 5, while "5" and "60" give none.
    if (text.size() != 2) {
        return std::nullopt;
    }
    std::optional<std::int64_t> value = WholeNumber(text);
    return value && *value < 60 ? value : std::nullopt;
}

// "h:mm:ss" or "mm:ss"; "hh:mm" is a time of day, not a duration.
std::optional<std::int64_t> ColonDuration(std::string_view text) {
    const std::size_t first = text.find(':');
    // Callers pass text holding a colon, so `first` is a real position. With no second colon the
    // text is mm:ss and the minutes may have any length: "90:00" is 5400.
    const std::size_t second = text.find(':', first + 1);
    if (second == std::string_view::npos) {
        std::optional<std::int64_t> minutes = WholeNumber(text.substr(0, first));
        std::optional<std::int64_t> seconds = SixtiethPart(text.substr(first + 1));
        return minutes && seconds ? std::optional(*minutes * 60 + *seconds) : std::nullopt;
    }
    std::optional<std::int64_t> hours = WholeNumber(text.substr(0, first));
    std::optional<std::int64_t> minutes = SixtiethPart(text.substr(first + 1, second - first - 1));
    // A third colon lands in the seconds part, whose length is then not two, so "1:02:03:04" gives
    // none.
    std::optional<std::int64_t> seconds = SixtiethPart(text.substr(second + 1));
    if (!hours || !minutes || !seconds) {
        return std::nullopt;
    }
    // "1:02:03" is 3600 + 120 + 3 = 3723.
    return *hours * 3600 + *minutes * 60 + *seconds;
}

// "1h30m", "90s", "2m 30s": each unit at most once, hours before minutes before seconds.
std::optional<std::int64_t> UnitDuration(std::string_view text) {
    constexpr char units[] = {'h', 'm', 's'};
    constexpr std::int64_t unitSeconds[] = {3600, 60, 1};
    // Index of the earliest unit still allowed; each match moves it past the unit found, which
    // keeps the units in order and each used once.
    std::size_t nextUnit = 0;
    std::int64_t total = 0;
    while (!text.empty()) {
        std::optional<std::int64_t> number = TakeNumber(text);
        if (!number) {
            return std::nullopt;
        }
        // Blanks between number and unit are allowed ("90 s"), but a number with no unit after it
        // is refused; bare numbers are taken by the caller before this is tried.
        text = TrimBlanks(text);
        if (text.empty()) {
            return std::nullopt;
        }
        const char unit = LowerAscii(text.front());
        // "1h30m": h is found at 0 and adds 3600, m at 1 adds 1800, total 5400. "30m1h": after m
        // the search starts at s and never finds h, so none.
        while (nextUnit < 3 && units[nextUnit] != unit) {
            ++nextUnit;
        }
        if (nextUnit == 3) {
            return std::nullopt;
        }
        total += *number * unitSeconds[nextUnit];
        ++nextUnit;
        // A unit must be followed by a blank, another number or the end: "1hr" fails when
        // TakeNumber meets "r".
        text = TrimBlanks(text.substr(1));
    }
    return total;
}

} // namespace

std::optional<std::int64_t> ParseDurationUnbounded(std::string_view text) {
    text = TrimBlanks(text);
    if (text.empty()) {
        return std::nullopt;
    }
    // Any colon commits the text to the colon forms. No form takes "+" or "-", so a signed text
    // gives none.
    if (text.find(':') != std::string_view::npos) {
        return ColonDuration(text);
    }
    if (std::optional<std::int64_t> seconds = WholeNumber(text)) {
        return seconds;
    }
    return UnitDuration(text);
}

std::optional<std::int32_t> ParseDuration(std::string_view text) {
    std::optional<std::int64_t> seconds = ParseDurationUnbounded(text);
    // Durations past kLongestTime give none here, just as text that is no duration does.
    if (!seconds || *seconds > kLongestTime) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*seconds);
}

std::optional<std::int32_t> ParseTimeOfDay(std::string_view text) {
    text = TrimBlanks(text);
    // A trailing "AM" or "PM" makes it the 12-hour clock.
    std::optional<bool> afternoon;
    // The last two characters must then be "am" or "pm" in either case; "14:30m" is refused rather
    // than read on the 24-hour clock.
    if (text.size() >= 2 && LowerAscii(text.back()) == 'm') {
        const char half = LowerAscii(text[text.size() - 2]);
        if (half != 'a' && half != 'p') {
            return std::nullopt;
        }
        afternoon = half == 'p';
        text = TrimBlanks(text.substr(0, text.size() - 2));
    }
    const std::size_t first = text.find(':');
    // The hours are one or two characters before the first colon.
    if (first == std::string_view::npos || first == 0 || first > 2) {
        return std::nullopt;
    }
    const std::size_t second = text.find(':', first + 1);
    std::optional<std::int64_t> hours = WholeNumber(text.substr(0, first));
    // With no second colon, second - first - 1 runs past the end and substr clamps it, so the
    // minutes are the rest of the text.
    std::optional<std::int64_t> minutes = SixtiethPart(text.substr(first + 1, second - first - 1));
    std::optional<std::int64_t> seconds = second == std::string_view::npos
                                              ? std::optional<std::int64_t>(0)
                                              : SixtiethPart(text.substr(second + 1));
    if (!hours || !minutes || !seconds) {
        return std::nullopt;
    }
    if (afternoon) {
        // Only 1 to 12 with AM or PM. The mapping gives 12 AM as 0, 12 PM as 12 and 2 PM as 14.
        if (*hours < 1 || *hours > 12) {
            return std::nullopt;
        }
        *hours = *hours % 12 + (*afternoon ? 12 : 0);
    } else if (*hours > 23) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*hours * 3600 + *minutes * 60 + *seconds);
}

// 3723 gives "1:02:03"; the hours are not padded and may pass 99.
std::string DurationText(std::int64_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02d:%02d", static_cast<long long>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

// 52200 gives "14:30:00".
std::string TimeOfDayText(std::int32_t seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Only spaces and tabs are removed; a CR stays.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace quorvane
