// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace quorvane {

class TIniDocument;

// The show the program comes back with, kept in the section "Show" after the six of the timer.
struct TShowSettings {
    // The show file's path; empty when no show is open.
    std::string File;
    // The cue loaded, numbered from 1; 0 for none.
    int CurrentCue = 0;
    // Whether the display window shows the current cue's title above the time.
    bool ShowCueTitle = false;

    bool operator==(const TShowSettings&) const = default;
};

// Reads the section with the file's tolerant rules: a missing key or a bad value takes the
// default, and a negative cue number is none.
TShowSettings LoadShowSettings(const TIniDocument& document);

// Writes the section only when the file already has it or the settings differ from the
// defaults, so that a program that never opened a show writes its file as it always did.
void SaveShowSettings(TIniDocument& document, const TShowSettings& settings);

} // namespace quorvane
