// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

namespace quorvane {

class TIniDocument;

// Where the incoming timecode comes from; none by default, when no device is opened for it.
enum class TimecodeSource { None, Ltc, Midi };

// The timecode the program reads and what the timer does with it, kept in the section
// "Timecode" after the six of the timer.
struct TTimecodeSettings {
    TimecodeSource Source = TimecodeSource::None;
    // The audio input that carries LTC, as SDL names it; empty for the default input.
    std::string CaptureDevice;
    // Which of the input's channels carries it, from 1.
    int Channel = 1;
    // Frames the count runs on after the timecode stops, before it holds.
    int FreewheelFrames = 10;
    // The timer's own target, "01:04:30:00"; empty when the timer counts on its own.
    std::string EndsAtTimecode;

    bool operator==(const TTimecodeSettings&) const = default;
};

// "None", "LTC", "MIDI": how the file and the dialog name the sources.
const char* TimecodeSourceName(TimecodeSource source);

// Reads the section with the file's tolerant rules: a missing key or a bad value takes the
// default; the channel and the freewheel are held to their ranges.
TTimecodeSettings LoadTimecodeSettings(const TIniDocument& document);

// Writes the section only when the file already has it or the settings differ from the
// defaults, so that a program that never used timecode writes its file as it always did.
void SaveTimecodeSettings(TIniDocument& document, const TTimecodeSettings& settings);

} // namespace quorvane
