// SPDX-License-Identifier: GPL-3.0-or-later

#include "MidiSettings.hpp"

#include "TIniDocument.hpp"

#include <algorithm>
#include <cctype>

namespace quorvane {

namespace {

constexpr std::string_view kSection = "MIDI";
constexpr std::string_view kAnyDevice = "Any";

// Strips leading and trailing whitespace as std::isspace judges it. "  note 60 ch 1 " gives "note
// 60 ch 1". For an empty or all-space text, first reaches the end while last falls back to the
// start, so the result is empty.
std::string Trimmed(const std::string& text) {
    const auto space = [](unsigned char ch) { return std::isspace(ch) != 0; };
    const auto first = std::ranges::find_if_not(text, space);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), space).base();
    return first < last ? std::string(first, last) : std::string();
}

} // namespace

TMidiSettings LoadMidiSettings(const TIniDocument& document) {
    TMidiSettings settings;
    // A file without the section keeps every default, and no key is looked up.
    if (!document.HasSection(kSection))
        return settings;
    settings.Enabled = document.ReadBool(kSection, "Enabled", settings.Enabled);
    settings.InputPort = document.ReadString(kSection, "Input Port", "");
    settings.ShowControl = document.ReadBool(kSection, "MSC", settings.ShowControl);
    // The fallback -1 lies outside 0–126. A missing key therefore leaves ShowControlDevice at -1,
    // as does any value outside that range, such as 127 or -5.
    const std::int32_t device = document.ReadInteger(kSection, "MSC Device", -1);
    if (device >= 0 && device <= 126)
        settings.ShowControlDevice = device;
    // Bindings are matched by index with kMidiBindingKeys and trimmed, so stray spaces in the file
    // never reach the MIDI map.
    for (std::size_t i = 0; i < kMidiBindingKeys.size(); ++i)
        settings.Bindings[i] = Trimmed(document.ReadString(kSection, kMidiBindingKeys[i], ""));
    return settings;
}

void SaveMidiSettings(TIniDocument& document, const TMidiSettings& settings) {
    // The defaulted comparison covers every field, including all thirteen bindings, so a single
    // binding set is enough for the section to be written.
    if (!document.HasSection(kSection) && settings == TMidiSettings())
        return;
    document.WriteBool(kSection, "Enabled", settings.Enabled);
    document.WriteString(kSection, "Input Port", settings.InputPort);
    document.WriteBool(kSection, "MSC", settings.ShowControl);
    // Any negative device is saved as the word "Any" rather than a number. On load, anything that
    // does not come back as 0–126 gives -1 again.
    if (settings.ShowControlDevice < 0)
        document.WriteString(kSection, "MSC Device", std::string(kAnyDevice));
    else
        document.WriteInteger(kSection, "MSC Device", settings.ShowControlDevice);
    for (std::size_t i = 0; i < kMidiBindingKeys.size(); ++i)
        document.WriteString(kSection, kMidiBindingKeys[i], settings.Bindings[i]);
}

} // namespace quorvane
