// SPDX-License-Identifier: GPL-3.0-or-later

#include "TimeText.hpp"

#include "TimeSplit.hpp"

namespace quorvane {

std::string TwoDigits(int value) {
    std::string text = std::to_string(value);
    // Only 0 to 9 are padded: 7 gives "07", while 42 and negatives are left as they are.
    return value >= 0 && value < 10 ? "0" + text : text;
}

namespace {

std::int64_t Magnitude(std::int32_t value) {
    const std::int64_t wide = value;
    return wide < 0 ? -wide : wide;
}

std::string HoursText(std::int64_t hours) {
    // Hours under 10 are padded and more digits stay, so 123 hours gives "123".
    return hours < 10 ? "0" + std::to_string(hours) : std::to_string(hours);
}

} // namespace

// Returns the length of the SuppressLeadingZeros text without its sign: 9 gives 1, 59 gives 2, 599
// ("9:59") gives 4, 3599 gives 5, 35999 gives 7, and anything larger gives 8.
std::uint8_t MaxWidthCharsFor(std::int32_t seconds) {
    const std::int64_t a = Magnitude(seconds);
    if (a < 10)
        return 1;
    if (a < 60)
        return 2;
    if (a < 600)
        return 4;
    if (a < 3600)
        return 5;
    if (a < 36000)
        return 7;
    return 8;
}

std::string FormatCount(std::int32_t value, int widthMode, std::uint8_t maxWidthChars) {
    const std::int64_t a = Magnitude(value);
    const TTimeSplit split = SplitSeconds(value);
    const std::int64_t h = split.Hours;
    const int m = split.Minutes;
    const int s = split.Seconds;
    // The full form is like "01:02:05"; hours of 100 or more make it longer than 8 characters.
    const std::string full = HoursText(h) + ":" + TwoDigits(m) + ":" + TwoDigits(s);

    std::string text;
    switch (widthMode) {
    case static_cast<int>(DisplayWidth::AlwaysFullWidth):
        text = full;
        break;
    case static_cast<int>(DisplayWidth::SuppressLeadingZeros):
        // Each threshold drops one leading digit or field: 5 gives "5", 65 gives "1:05", and 3725
        // gives "1:02:05".
        if (a < 10)
            text = std::to_string(s);
        else if (a < 60)
            text = TwoDigits(s);
        else if (a < 600)
            text = std::to_string(m) + ":" + TwoDigits(s);
        else if (a < 3600)
            text = TwoDigits(m) + ":" + TwoDigits(s);
        else if (a < 36000)
            text = std::to_string(h) + ":" + TwoDigits(m) + ":" + TwoDigits(s);
        else
            text = full;
        break;
    case static_cast<int>(DisplayWidth::MaintainMaxWidth): {
        const std::size_t keep = maxWidthChars;
        // The rightmost characters are kept: with a width of 5, 3725 gives "02:05" from
        // "01:02:05".
        text = keep >= full.size() ? full : full.substr(full.size() - keep);
        break;
    }
    case static_cast<int>(DisplayWidth::WholeTimeAsSeconds):
        // The whole magnitude is shown in seconds: -90 gives "-90".
        text = std::to_string(a);
        break;
    default:
        // An unknown width, such as -1 for no selection, leaves the text empty.
        break;
    }
    // The sign is added last, so every width shows it in front.
    return value < 0 ? "-" + text : text;
}

std::string FormatClock(CounterMode counterMode, int secondOfDay, const std::string& separator) {
    // A second of day from 0 to 86399 splits into hours 0 to 23.
    const auto [hour, minute, second] = SplitSeconds(secondOfDay);
    const bool twelveHour =
        counterMode == CounterMode::Clock12Seconds || counterMode == CounterMode::Clock12;
    const bool withSeconds =
        counterMode == CounterMode::Clock12Seconds || counterMode == CounterMode::Clock24Seconds;

    int shownHour = hour;
    if (twelveHour) {
        // Hour 0 shows as 12 AM and 13 as 1 PM; second 46800 gives "1:00 PM", and hour 12 gives
        // "12 PM".
        shownHour = hour % 12;
        if (shownHour == 0)
            shownHour = 12;
    }
    // The hour is not padded but the minutes are: 9:05.
    std::string text = std::to_string(shownHour) + separator + TwoDigits(minute);
    if (withSeconds)
        text += separator + TwoDigits(second);
    if (twelveHour)
        text += hour < 12 ? " AM" : " PM";
    return text;
}

} // namespace quorvane
