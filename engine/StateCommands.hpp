// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CounterEngine.hpp"
#include "CounterMode.hpp"

#include <cstdint>

namespace quorvane {

// Which commands and controls each counter state enables.
struct TEnabledCommands {
    bool Run = false;
    bool Pause = false;
    bool SetStart = false;
    bool Jump = false;
    bool Restart = false;
    // The counter mode and width selectors, the sound file editors and the end sound's Loop box.
    bool Selectors = false;
    // Add a minute and take a minute.
    bool TimeLeft = false;

    bool operator==(const TEnabledCommands&) const = default;
};

// The commands enabled on entering `state`. `quickRestart` is the "Enable Quick Restart" box;
// `count` decides Run when stopped in a mode that ends at zero.
TEnabledCommands EnabledCommandsFor(CounterState state, CounterMode mode, std::int32_t count,
                                    bool quickRestart);

} // namespace quorvane
