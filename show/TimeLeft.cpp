// SPDX-License-Identifier: GPL-3.0-or-later

#include "TimeLeft.hpp"

namespace quorvane {

bool Counting(CounterState state) {
    return state == CounterState::Running || state == CounterState::Warning;
}

std::optional<std::int64_t> TimeLeftOf(const TTimerEngine& engine) {
    const TCounterEngine& k = engine.Counter;
    switch (engine.CounterMode()) {
    case CounterMode::CountDownToZero:
    case CounterMode::CountDownToMin:
        return k.Count;
    case CounterMode::CountUpToStart:
        return static_cast<std::int64_t>(k.StartTime) - k.Count;
    case CounterMode::CountUpToMax:
        // Counts up from −start to zero, then on past it; in 64 bits, so that no count has a
        // negation out of range.
        return -static_cast<std::int64_t>(k.Count);
    default:
        return std::nullopt;
    }
}

} // namespace quorvane
