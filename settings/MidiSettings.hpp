// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quorvane {

class TIniDocument;

// The keys of the commands' bindings, in the order of the MIDI map's commands.
inline constexpr std::array<std::string_view, 13> kMidiBindingKeys{
    "Run",        "Pause",        "Set Start", "Jump",      "Restart",
    "Add Minute", "Take Minute",  "Blackout",  "Attention", "Previous Cue",
    "Next Cue",   "Run Next Cue", "Load Cue"};

// MIDI input's settings, kept in the section "MIDI" after the six of the timer. The bindings are
// kept as their text ("note 60 ch 1"), which the MIDI map reads; empty for none.
struct TMidiSettings {
    bool Enabled = false;
    // The port of another program to read besides the virtual port; empty for none.
    std::string InputPort;
    bool ShowControl = true;
    // The show-control device ID the timer answers besides "all devices": 0–126, or -1 for any.
    int ShowControlDevice = -1;
    std::array<std::string, kMidiBindingKeys.size()> Bindings;

    bool operator==(const TMidiSettings&) const = default;
};

// Reads the section with the file's tolerant rules: a missing key or a bad value takes the
// default; a device that is not 0–126 answers every device.
TMidiSettings LoadMidiSettings(const TIniDocument& document);

// Writes the section only when the file already has it or the settings differ from the
// defaults, so that a program whose MIDI was never set up writes its file as it always did.
void SaveMidiSettings(TIniDocument& document, const TMidiSettings& settings);

} // namespace quorvane
