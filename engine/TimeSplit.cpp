// SPDX-License-Identifier: GPL-3.0-or-later

#include "TimeSplit.hpp"

namespace quorvane {

TTimeSplit SplitSeconds(std::int32_t seconds) {
    // The magnitude is taken in 64 bits; -3725 splits as 1 h, 2 min, 5 s.
    const std::int64_t a = seconds < 0 ? -static_cast<std::int64_t>(seconds) : seconds;
    return {static_cast<int>(a / 3600), static_cast<int>(a % 3600 / 60), static_cast<int>(a % 60)};
}

std::int64_t JoinSeconds(const TTimeSplit& time) {
    // Each part is widened before multiplying, so large hours from an editor's text cannot
    // overflow int.
    return static_cast<std::int64_t>(time.Hours) * 3600 +
           static_cast<std::int64_t>(time.Minutes) * 60 + time.Seconds;
}

} // namespace quorvane
