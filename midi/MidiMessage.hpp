// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TimecodeEvent.hpp"

#include <array>
#include <string_view>
#include <variant>

namespace quorvane {

// The three kinds of MIDI message a key, a button or a desk's cue fires.
enum class MidiKind { Note, ControlChange, ProgramChange };

// A note on, a control change at or above its middle (a button's press) or a program change.
struct TMidiTrigger {
    MidiKind Kind = MidiKind::Note;
    int Number = 0;  // note, controller or program, 0–127
    int Channel = 1; // 1–16

    bool operator==(const TMidiTrigger&) const = default;
};

// The MIDI Show Control commands the timer answers.
enum class ShowControlCommand { Go, Stop, Resume, Reset };

// A MIDI Show Control message of the lighting formats. The cue number is kept as its ASCII text
// in a fixed buffer, so that a message is copied between threads without allocating.
struct TShowControl {
    static constexpr std::size_t kLongestCue = 15;

    int Device = 0x7F; // 0x7F: every device
    ShowControlCommand Command = ShowControlCommand::Go;
    std::array<char, kLongestCue + 1> Cue{}; // digits and '.'; empty when none was sent

    std::string_view CueText() const { return std::string_view(Cue.data()); }
    bool operator==(const TShowControl&) const = default;
};

// What the parser makes of the bytes: a trigger, a show-control command or a timecode.
using TMidiEvent = std::variant<TMidiTrigger, TShowControl, TTimecodeEvent>;

} // namespace quorvane
