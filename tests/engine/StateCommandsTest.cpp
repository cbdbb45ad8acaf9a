// SPDX-License-Identifier: GPL-3.0-or-later

#include "StateCommands.hpp"

#include <gtest/gtest.h>

using namespace quorvane;

namespace quorvane {
// Lets gtest print a TEnabledCommands when a check fails. It prints the seven flags in the table's
// column order, each behind a one-letter tag (Q is Restart), so a failing row can be read against
// the header.
void PrintTo(const TEnabledCommands& e, std::ostream* out) {
    *out << "R" << e.Run << " P" << e.Pause << " S" << e.SetStart << " J" << e.Jump << " Q"
         << e.Restart << " selectors " << e.Selectors << " add/take " << e.TimeLeft;
}
} // namespace quorvane

namespace {

// Run, Pause, Set Start, Jump, Restart, the selectors, add/take a minute.
constexpr bool X = true, o = false;

// One row of the table: the four inputs handed to EnabledCommandsFor, the seven flags expected
// back, and a name that is streamed with any failure.
struct Case {
    const char* name;
    CounterState state;
    CounterMode mode;
    std::int32_t count;
    bool quick;
    TEnabledCommands expected;
};

} // namespace

TEST(EnabledCommands, EachStateEnablesWhatMakesSenseThere) {
    using S = CounterState;
    using M = CounterMode;
    // The rows pin the rules. Stopped never enables Pause, Jump or Restart, even with quick
    // restart on. At a count of 0, a stopped count refuses Run in CountDownToZero, CountDownToMin
    // and CountUpToMax, but not in CountUpToStart, a clock or None. Add/take is off for clocks,
    // for None and for Expired. Restart needs quick restart and a counting mode.
    const Case cases[] = {
        // clang-format off
        //                                                                              R  P  S  J  Q  sel time
        {"stopped with time to go",              S::Stopped, M::CountDownToZero, 60, o, {X, o, X, o, o, X, X}},
        {"stopped at zero counting down cannot run", S::Stopped, M::CountDownToZero, 0, o, {o, o, X, o, o, X, X}},
        {"stopped at zero counting up can run",  S::Stopped, M::CountUpToStart,   0, o, {X, o, X, o, o, X, X}},
        {"stopped at zero before Tmin cannot run", S::Stopped, M::CountDownToMin, 0, o, {o, o, X, o, o, X, X}},
        {"stopped at zero before Tmax cannot run", S::Stopped, M::CountUpToMax,   0, o, {o, o, X, o, o, X, X}},
        {"stopped clock always runs",            S::Stopped, M::Clock24,          0, o, {X, o, X, o, o, X, o}},
        {"stopped ignores quick restart",        S::Stopped, M::CountDownToZero, 60, X, {X, o, X, o, o, X, X}},
        {"stopped with no mode selected runs",   S::Stopped, M::None,             0, o, {X, o, X, o, o, X, o}},
        {"running with quick restart",           S::Running, M::CountDownToZero, 60, X, {o, X, o, X, X, o, X}},
        {"running without quick restart",        S::Running, M::CountUpToMax,   -60, o, {o, X, o, X, o, o, X}},
        {"running clock: no jump, no restart",   S::Running, M::Clock12Seconds,   0, X, {o, X, o, o, o, o, o}},
        {"paused with quick restart",            S::Paused,  M::CountDownToMin,  60, X, {X, o, X, X, X, X, X}},
        {"paused clock",                         S::Paused,  M::Clock12,          0, X, {X, o, X, o, o, X, o}},
        {"warning with quick restart",           S::Warning, M::CountUpToStart,  60, X, {o, X, o, X, X, o, X}},
        {"warning clock",                        S::Warning, M::Clock24Seconds,   0, o, {o, X, o, o, o, o, o}},
        {"expired with quick restart",           S::Expired, M::CountDownToZero,  0, X, {o, o, X, o, X, X, o}},
        {"expired without quick restart",        S::Expired, M::CountUpToStart,  60, o, {o, o, X, o, o, X, o}},
        {"expired clock",                        S::Expired, M::Clock24,          0, X, {o, o, X, o, o, X, o}},
        // clang-format on
    };
    // Each row is checked on its own, so one wrong row does not stop the rest.
    for (const auto& k : cases)
        EXPECT_EQ(EnabledCommandsFor(k.state, k.mode, k.count, k.quick), k.expected) << k.name;
}
