// SPDX-License-Identifier: GPL-3.0-or-later

#include "ReportText.hpp"

#include "CueTimeText.hpp"

namespace quorvane {

namespace {

// Minutes and seconds always take two digits; hours appear only from 3600 and are not padded: 150
// gives "02:30", 3723 gives "1:02:03".
QString Magnitude(std::uint64_t seconds) {
    const auto minutes = static_cast<int>(seconds / 60 % 60);
    const auto rest = static_cast<int>(seconds % 60);
    if (seconds < 3600)
        return QStringLiteral("%1:%2")
            .arg(minutes, 2, 10, QLatin1Char('0'))
            .arg(rest, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(rest, 2, 10, QLatin1Char('0'));
}

// Unsigned, so that the most negative value has a magnitude too.
std::uint64_t Absolute(std::int64_t seconds) {
    // Negating in unsigned arithmetic wraps modulo 2^64, so the most negative int64 gives 2^63,
    // which int64 itself cannot hold.
    return seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds)
                       : static_cast<std::uint64_t>(seconds);
}

} // namespace

QString ReportClockText(std::optional<std::int64_t> seconds) {
    if (!seconds)
        return {};
    // The remainder is made non-negative: -10 becomes kSecondsPerDay - 10, the clock's last ten
    // seconds before midnight, and a value one day and ten seconds in reads as ten seconds past
    // midnight.
    const std::int64_t ofDay = (*seconds % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay;
    return QString::fromStdString(TimeOfDayText(static_cast<std::int32_t>(ofDay)));
}

QString ReportDurationText(std::optional<std::int64_t> seconds) {
    if (!seconds)
        return {};
    // A negative length keeps its sign instead of showing as its magnitude.
    if (*seconds < 0)
        return ReportSignedText(seconds);
    return Magnitude(Absolute(*seconds));
}

QString ReportSignedText(std::optional<std::int64_t> seconds) {
    if (!seconds)
        return {};
    // Zero is shown without a sign.
    if (*seconds == 0)
        return Magnitude(0);
    return (*seconds < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) +
           Magnitude(Absolute(*seconds));
}

} // namespace quorvane
