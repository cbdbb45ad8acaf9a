// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "MidiMessage.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// The timer's commands that a MIDI message can fire.
enum class MidiCommand {
    Run,
    Pause,
    SetStart,
    Jump,
    Restart,
    AddMinute,
    TakeMinute,
    Blackout,
    Attention,
    PreviousCue,
    NextCue,
    RunNextCue,
    LoadCue,
};
inline constexpr std::size_t kMidiCommandCount = 13;

// "Run", "Set Start", "Load Cue": the command's caption, also its key in the settings file.
std::string_view MidiCommandCaption(MidiCommand command);
// The remote command it runs: "run", "setstart", "load".
std::string_view MidiCommandRemoteName(MidiCommand command);

// What a command listens to: a kind of message, its number and a channel or any channel.
struct TMidiBinding {
    MidiKind Kind = MidiKind::Note;
    int Number = 0;  // 0–127
    int Channel = 0; // 1–16, or 0 for any channel

    bool operator==(const TMidiBinding&) const = default;
};

// "note 60 ch 1", "cc 20 any", "program 0 ch 16"; empty for no binding.
std::string BindingText(const std::optional<TMidiBinding>& binding);

// A binding read from its text: none for an empty text; none and why for a text that is no
// binding.
struct TBindingReading {
    std::optional<TMidiBinding> Binding;
    std::string Error;
};
TBindingReading ParseBinding(std::string_view text);

// The binding a learnt message makes: its kind, number and channel.
TMidiBinding BindingOf(const TMidiTrigger& trigger);

// Which command a trigger fires. "Load Cue" takes a range: its binding's number means cue 1 and
// each number above it the next cue, on the binding's channel. A command bound to exactly the
// trigger goes before a cue of that range.
class TMidiMap {
public:
    struct TFired {
        MidiCommand Command;
        int Cue = 0; // for "Load Cue": the cue's number, from 1

        bool operator==(const TFired&) const = default;
    };

    std::optional<TMidiBinding>& operator[](MidiCommand command) {
        return m_bindings[static_cast<std::size_t>(command)];
    }
    const std::optional<TMidiBinding>& operator[](MidiCommand command) const {
        return m_bindings[static_cast<std::size_t>(command)];
    }

    std::optional<TFired> Find(const TMidiTrigger& trigger) const;

private:
    std::array<std::optional<TMidiBinding>, kMidiCommandCount> m_bindings;
};

} // namespace quorvane
