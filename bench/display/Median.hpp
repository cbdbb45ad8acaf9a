// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The middle of a benchmark's timings, which one slow run on a busy machine does not move.

#include <algorithm>
#include <cstddef>
#include <vector>

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
