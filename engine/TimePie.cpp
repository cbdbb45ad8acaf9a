// SPDX-License-Identifier: GPL-3.0-or-later

#include "TimePie.hpp"

namespace quorvane {

std::optional<std::pair<double, double>> PieValues(CounterMode counterMode, std::int32_t count,
                                                   std::int32_t startTime) {
    // Widening to 64 bits keeps t - c from overflowing near the int32 limits.
    const std::int64_t c = count;
    const std::int64_t t = startTime;
    const auto abs64 = [](std::int64_t v) { return v < 0 ? -v : v; };
    switch (counterMode) {
    case CounterMode::CountDownToZero:
        // With t=600 and c=150 this gives (150, 450).
        return std::pair<double, double>(static_cast<double>(c), static_cast<double>(t - c));
    case CounterMode::CountUpToStart:
        // Both parts are taken as magnitudes; with t=600 and c=150 this gives (150, 450).
        return std::pair<double, double>(static_cast<double>(abs64(c)),
                                         static_cast<double>(abs64(t - c)));
    case CounterMode::CountDownToMin:
        // Only a positive count draws; once the count reaches zero or runs into overtime, (0, 0)
        // draws nothing.
        if (c > 0)
            return std::pair<double, double>(static_cast<double>(c), static_cast<double>(t - c));
        return std::pair<double, double>(0.0, 0.0);
    case CounterMode::CountUpToMax:
        // The count starts below zero and rises; with t=-600 and c=-150 this gives (150, 450), and
        // from zero up it gives (0, 0).
        if (c < 0)
            return std::pair<double, double>(static_cast<double>(abs64(c)),
                                             static_cast<double>(abs64(t) - abs64(c)));
        return std::pair<double, double>(0.0, 0.0);
    // The clock modes and None have no pie.
    default:
        return std::nullopt;
    }
}

bool PieVisible(bool showTimePie, CounterMode mode, CounterState state, bool blackout) {
    return showTimePie && IsCountingMode(mode) && state != CounterState::Expired && !blackout;
}

} // namespace quorvane
