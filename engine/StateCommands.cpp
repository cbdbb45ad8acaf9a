// SPDX-License-Identifier: GPL-3.0-or-later

#include "StateCommands.hpp"

namespace quorvane {

namespace {

// When a command of a state is enabled.
enum class When {
    Off,
    On,
    // In a counting mode.
    Counting,
    // The quick restart box is checked and a counting mode is selected.
    Quick,
    // Stopped: in the modes where a count of zero cannot run, only while the count is not zero.
    RunRule,
};

struct TStateRow {
    When Run, Pause, SetStart, Jump, Restart, Selectors, TimeLeft;
};

// Indexed by CounterState.
// clang-format off
constexpr TStateRow kRows[] = {
    //             Run            Pause      SetStart   Jump            Restart      Selectors  TimeLeft
    /* Stopped */ {When::RunRule, When::Off, When::On,  When::Off,      When::Off,   When::On,  When::Counting},
    /* Running */ {When::Off,     When::On,  When::Off, When::Counting, When::Quick, When::Off, When::Counting},
    /* Paused  */ {When::On,      When::Off, When::On,  When::Counting, When::Quick, When::On,  When::Counting},
    /* Warning */ {When::Off,     When::On,  When::Off, When::Counting, When::Quick, When::Off, When::Counting},
    /* Expired */ {When::Off,     When::Off, When::On,  When::Off,      When::Quick, When::On,  When::Off},
};
// clang-format on

} // namespace

TEnabledCommands EnabledCommandsFor(CounterState state, CounterMode mode, std::int32_t count,
                                    bool quickRestart) {
    const bool counting = IsCountingMode(mode);
    // A count of zero cannot run in Count Down and in the two modes that pass through zero;
    // Count Up starts at zero, and a clock has no count.
    const bool zeroStopsRun = mode == CounterMode::CountDownToZero ||
                              mode == CounterMode::CountDownToMin ||
                              mode == CounterMode::CountUpToMax;
    const auto on = [&](When when) {
        switch (when) {
        case When::Off:
            return false;
        case When::On:
            return true;
        case When::Counting:
            return counting;
        case When::Quick:
            return quickRestart && counting;
        case When::RunRule:
            return !(zeroStopsRun && count == 0);
        }
        return false;
    };
    const TStateRow& row = kRows[static_cast<int>(state)];
    return {on(row.Run),     on(row.Pause),     on(row.SetStart), on(row.Jump),
            on(row.Restart), on(row.Selectors), on(row.TimeLeft)};
}

} // namespace quorvane
