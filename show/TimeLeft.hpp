// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CounterEngine.hpp"
#include "TimerEngine.hpp"

#include <cstdint>
#include <optional>

namespace quorvane {

// Whether the count is under way: running, or running in its warning.
bool Counting(CounterState state);

// The seconds the engine's count has left in its counting mode, whichever way the mode counts:
// negative once a mode that counts on has passed its end; none in a clock mode.
std::optional<std::int64_t> TimeLeftOf(const TTimerEngine& engine);

} // namespace quorvane
