// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CounterEngine.hpp"
#include "CounterMode.hpp"

#include <cstdint>
#include <optional>
#include <utility>

namespace quorvane {

// Segment values of the time pie: the share still to go and the share used, or nothing outside
// the counting modes. Overtime draws nothing.
std::optional<std::pair<double, double>> PieValues(CounterMode counterMode, std::int32_t count,
                                                   std::int32_t startTime);

// Whether the pie shows beside the digits: "Show Time Pie" checked, a counting mode, and neither
// expired nor blacked out.
bool PieVisible(bool showTimePie, CounterMode mode, CounterState state, bool blackout);

} // namespace quorvane
