// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace quorvane {

// The counter modes: the item index of the "Counter Mode" selector, None while nothing is
// selected. The first four count, the last four show the time of day.
enum class CounterMode : int {
    None = -1,
    CountDownToZero = 0, // "Count Down (T+ to Zero)"
    CountUpToStart = 1,  // "Count Up (Zero to T+)"
    CountDownToMin = 2,  // "Count Down (T+ to Tmin)"
    CountUpToMax = 3,    // "Count Up (T- to Tmax)"
    Clock12Seconds = 4,  // "12 Hour Clock hh:mm:ss"
    Clock24Seconds = 5,  // "24 Hour Clock hh:mm:ss"
    Clock12 = 6,         // "12 Hour Clock hh:mm"
    Clock24 = 7,         // "24 Hour Clock hh:mm"
};

constexpr bool IsCountingMode(CounterMode mode) {
    return mode >= CounterMode::CountDownToZero && mode <= CounterMode::CountUpToMax;
}

constexpr bool IsClockMode(CounterMode mode) {
    return mode >= CounterMode::Clock12Seconds && mode <= CounterMode::Clock24;
}

// The mode of a selector's item index; an index outside the list is None.
constexpr CounterMode CounterModeOf(int itemIndex) {
    return itemIndex >= 0 && itemIndex <= 7 ? static_cast<CounterMode>(itemIndex)
                                            : CounterMode::None;
}

} // namespace quorvane
