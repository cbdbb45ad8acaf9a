// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

namespace quorvane {

// A time as the operator types it: into an hours, a minutes and a seconds editor.
struct TTimeSplit {
    int Hours = 0;
    int Minutes = 0;
    int Seconds = 0;

    bool operator==(const TTimeSplit&) const = default;
};

// 99:59:59, the longest time the time editors hold.
constexpr std::int32_t kLongestTime = 99 * 3600 + 59 * 60 + 59;

// The editors hold no sign: a negative time splits as its magnitude, taken in 64 bits so that
// INT32_MIN has one. Hours beyond 99 are left for the hours editor to clamp.
TTimeSplit SplitSeconds(std::int32_t seconds);

// In 64 bits: an editor's text may hold more than the editor's range.
std::int64_t JoinSeconds(const TTimeSplit& time);

} // namespace quorvane
