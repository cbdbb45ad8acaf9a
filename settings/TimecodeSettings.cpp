// SPDX-License-Identifier: GPL-3.0-or-later

#include "TimecodeSettings.hpp"

#include "TIniDocument.hpp"

#include <algorithm>
#include <string_view>

namespace quorvane {

namespace {

// The section every key below lives in; the document matches it without regard to letter case.
constexpr std::string_view kSection = "Timecode";
constexpr int kMostChannels = 32;
constexpr int kMostFreewheelFrames = 250;

} // namespace

// Values without a case of their own, None among them, leave the switch and get "None".
const char* TimecodeSourceName(TimecodeSource source) {
    switch (source) {
    case TimecodeSource::Ltc:
        return "LTC";
    case TimecodeSource::Midi:
        return "MIDI";
    case TimecodeSource::None:
        break;
    }
    return "None";
}

TTimecodeSettings LoadTimecodeSettings(const TIniDocument& document) {
    TTimecodeSettings settings;
    if (!document.HasSection(kSection))
        return settings;
    // The name must match exactly as TimecodeSourceName spells it, so "ltc" or an unknown name
    // leaves the source at None.
    const std::string source = document.ReadString(kSection, "Source", "None");
    for (TimecodeSource s : {TimecodeSource::Ltc, TimecodeSource::Midi})
        if (source == TimecodeSourceName(s))
            settings.Source = s;
    settings.CaptureDevice = document.ReadString(kSection, "Capture Device", "");
    // Out-of-range values are pulled into range rather than refused: "Channel=0" reads as 1 and
    // "Channel=40" as 32. Text that is no integer gives the default 1 before the clamp.
    settings.Channel = std::clamp(document.ReadInteger(kSection, "Channel", 1), 1, kMostChannels);
    settings.FreewheelFrames =
        std::clamp(document.ReadInteger(kSection, "Freewheel Frames", 10), 0, kMostFreewheelFrames);
    settings.EndsAtTimecode = document.ReadString(kSection, "Ends At Timecode", "");
    return settings;
}

void SaveTimecodeSettings(TIniDocument& document, const TTimecodeSettings& settings) {
    // A document that already has the section is rewritten even when the settings are the
    // defaults, so values written earlier are replaced rather than left behind.
    if (!document.HasSection(kSection) && settings == TTimecodeSettings())
        return;
    // Keys new to the section are appended in this order.
    document.WriteString(kSection, "Source", TimecodeSourceName(settings.Source));
    document.WriteString(kSection, "Capture Device", settings.CaptureDevice);
    document.WriteInteger(kSection, "Channel", settings.Channel);
    document.WriteInteger(kSection, "Freewheel Frames", settings.FreewheelFrames);
    document.WriteString(kSection, "Ends At Timecode", settings.EndsAtTimecode);
}

} // namespace quorvane
