// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShowSettings.hpp"

#include "TIniDocument.hpp"

#include <algorithm>
#include <string_view>

namespace quorvane {

namespace {

constexpr std::string_view kSection = "Show";

} // namespace

TShowSettings LoadShowSettings(const TIniDocument& document) {
    TShowSettings settings;
    // Without the section, every field keeps its default: an empty File, cue 0 and no title.
    if (!document.HasSection(kSection))
        return settings;
    settings.File = document.ReadString(kSection, "File", "");
    // std::max turns a negative cue, such as -3, into 0, which stands for no cue.
    settings.CurrentCue = std::max(0, document.ReadInteger(kSection, "Current Cue", 0));
    settings.ShowCueTitle = document.ReadBool(kSection, "Show Cue Title", false);
    return settings;
}

void SaveShowSettings(TIniDocument& document, const TShowSettings& settings) {
    // The write is skipped only when the section is absent and every field equals its default.
    // Otherwise all three keys are written.
    if (!document.HasSection(kSection) && settings == TShowSettings())
        return;
    document.WriteString(kSection, "File", settings.File);
    document.WriteInteger(kSection, "Current Cue", settings.CurrentCue);
    document.WriteBool(kSection, "Show Cue Title", settings.ShowCueTitle);
}

} // namespace quorvane
