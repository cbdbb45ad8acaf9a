// SPDX-License-Identifier: GPL-3.0-or-later

#include "Timecode.hpp"

#include <array>
#include <cstdio>

namespace quorvane {

namespace {

// Drop-frame skips frame labels 0 and 1 at the start of every minute not divisible by ten: 2
// labels × 9 minutes in every ten, so that 17,982 frames make ten minutes.
constexpr std::int64_t kDropFramesPerTenMinutes = 17982;
// 1800 frames less the two labels; with the tenth minute's full 1800, 1800 + 9 × 1798 = 17,982.
constexpr std::int64_t kDropFramesPerMinute = 1798; // a minute that drops its two labels

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

int NominalFramesPerSecond(TimecodeRate rate) {
    switch (rate) {
    case TimecodeRate::Fps24:
        return 24;
    case TimecodeRate::Fps25:
        return 25;
    case TimecodeRate::Fps2997Drop:
    case TimecodeRate::Fps30:
        return 30;
    }
    // A value outside the four enumerators falls back to 25, the rate a default TTimecode has.
    return 25;
}

double RealFramesPerSecond(TimecodeRate rate) {
    return rate == TimecodeRate::Fps2997Drop ? 30000.0 / 1001.0 : NominalFramesPerSecond(rate);
}

std::string RateText(TimecodeRate rate) {
    switch (rate) {
    case TimecodeRate::Fps24:
        return "24";
    case TimecodeRate::Fps25:
        return "25";
    case TimecodeRate::Fps2997Drop:
        return "29.97 DF";
    case TimecodeRate::Fps30:
        return "30";
    }
    return "25";
}

bool IsValid(const TTimecode& time) {
    if (time.Hours < 0 || time.Hours > 23 || time.Minutes < 0 || time.Minutes > 59 ||
        time.Seconds < 0 || time.Seconds > 59 || time.Frames < 0 ||
        time.Frames >= NominalFramesPerSecond(time.Rate))
        return false;
    // Drop-frame's skipped labels: 00:01:00;00 and 00:01:00;01 are rejected, while 00:10:00;00
    // stays valid because ten divides 10.
    return !(time.Rate == TimecodeRate::Fps2997Drop && time.Seconds == 0 && time.Frames < 2 &&
             time.Minutes % 10 != 0);
}

std::int64_t FrameNumber(const TTimecode& time) {
    const std::int64_t fps = NominalFramesPerSecond(time.Rate);
    const std::int64_t minutes = time.Hours * 60LL + time.Minutes;
    std::int64_t frame = (minutes * 60 + time.Seconds) * fps + time.Frames;
    // Each minute from 1 to `minutes` that is not a multiple of ten has dropped two labels: at
    // 00:10:00;00 that is 10 − 1 = 9 minutes, so 18000 − 18 = 17,982.
    if (time.Rate == TimecodeRate::Fps2997Drop)
        frame -= 2 * (minutes - minutes / 10);
    return frame;
}

std::int64_t FramesPerDay(TimecodeRate rate) {
    if (rate == TimecodeRate::Fps2997Drop)
        return kDropFramesPerTenMinutes * 6 * 24;
    return NominalFramesPerSecond(rate) * 86400LL;
}

TTimecode TimecodeAt(std::int64_t frame, TimecodeRate rate) {
    const std::int64_t day = FramesPerDay(rate);
    frame %= day;
    // % keeps the sign of a negative dividend, so adding a day turns −1 at 25 into 2,159,999,
    // which is 23:59:59:24.
    if (frame < 0)
        frame += day;
    const std::int64_t fps = NominalFramesPerSecond(rate);
    if (rate == TimecodeRate::Fps2997Drop) {
        // Put back the labels skipped before this frame, then count as at 30.
        const std::int64_t tens = frame / kDropFramesPerTenMinutes;
        const std::int64_t rest = frame % kDropFramesPerTenMinutes;
        std::int64_t skipped = 18 * tens;
        // The first minute of a ten-minute block keeps all 1800 labels and each later one has
        // 1798: rest 1799 stays 00:00:59;29, while rest 1800 gains 2 to become 1802, which is
        // 00:01:00;02.
        if (rest >= 2)
            skipped += 2 * ((rest - 2) / kDropFramesPerMinute);
        frame += skipped;
    }
    TTimecode time;
    time.Rate = rate;
    time.Frames = static_cast<int>(frame % fps);
    const std::int64_t seconds = frame / fps;
    time.Seconds = static_cast<int>(seconds % 60);
    time.Minutes = static_cast<int>(seconds / 60 % 60);
    time.Hours = static_cast<int>(seconds / 3600 % 24);
    return time;
}

TTimecode AddFrames(const TTimecode& time, std::int64_t frames) {
    // Wraps through TimecodeAt: 23:59:59:24 at 25 plus one frame is 00:00:00:00.
    return TimecodeAt(FrameNumber(time) + frames, time.Rate);
}

double SecondsBetween(const TTimecode& from, const TTimecode& to) {
    // Divides by the real rate, so 1800 frames of drop-frame take 1800 × 1001 / 30000 = 60.06
    // seconds.
    return static_cast<double>(FrameNumber(to) - FrameNumber(from)) / RealFramesPerSecond(to.Rate);
}

std::string TimecodeText(const TTimecode& time) {
    // A valid value fills 11 characters plus the terminator; snprintf cuts anything longer at 15.
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%02d:%02d:%02d%c%02d", time.Hours, time.Minutes,
                  time.Seconds, time.Rate == TimecodeRate::Fps2997Drop ? ';' : ':', time.Frames);
    return text.data();
}

std::optional<TTimecode> ParseTimecode(std::string_view text, TimecodeRate rate) {
    // Only spaces and tabs are trimmed; any other whitespace at either end fails the checks below.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // Exactly "dd:dd:dd:dd", the last separator ':' or ';' (also '.', as some desks print it).
    if (text.size() != 11)
        return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Indexes 2, 5 and 8 are separators; only the one at 8, before the frames, may also be ';'
        // or '.'.
        const bool separator = i % 3 == 2;
        if (separator) {
            const bool ok = text[i] == ':' || (i == 8 && (text[i] == ';' || text[i] == '.'));
            if (!ok)
                return std::nullopt;
        } else if (!IsDigit(text[i])) {
            return std::nullopt;
        }
    }
    const auto field = [&text](std::size_t at) {
        return (text[at] - '0') * 10 + (text[at + 1] - '0');
    };
    // The rate comes from the argument, never from the separator: "01:04:30;00" parses at 25 too.
    TTimecode time{field(0), field(3), field(6), field(9), rate};
    // IsValid rejects fields that the digit check lets through, such as frames 25 at 25 or minutes
    // 60.
    if (!IsValid(time))
        return std::nullopt;
    return time;
}

} // namespace quorvane
