// SPDX-License-Identifier: GPL-3.0-or-later

#include "RemoteSettings.hpp"

#include "TIniDocument.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace quorvane {

namespace {

constexpr std::string_view kSection = "Remote";

// Compares byte by byte without regard to case, and unequal lengths never match. "network" and
// "NETWORK" match "Network", but "Networks" does not.
bool SameLetters(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

TRemoteSettings LoadRemoteSettings(const TIniDocument& document) {
    TRemoteSettings settings;
    // Without the section every default stays, including port 4610 and local listening.
    if (!document.HasSection(kSection))
        return settings;
    settings.Enabled = document.ReadBool(kSection, "Enabled", settings.Enabled);
    // Only 1–65535 replaces the default. A stored 0 or 70000 keeps 4610.
    const std::int32_t port = document.ReadInteger(kSection, "Port", settings.Port);
    if (port >= 1 && port <= 65535)
        settings.Port = port;
    // The fallback "Local" can never match "Network", so a missing key stays Local. Any text other
    // than "Network" in some casing also means Local.
    if (SameLetters(document.ReadString(kSection, "Listen", "Local"), "Network"))
        settings.Listen = RemoteListen::Network;
    // The PIN is taken exactly as stored, with no trimming.
    settings.PIN = document.ReadString(kSection, "PIN", "");
    settings.OSC = document.ReadBool(kSection, "OSC", settings.OSC);
    settings.OSCFromNetwork =
        document.ReadBool(kSection, "OSC From Network", settings.OSCFromNetwork);
    return settings;
}

void SaveRemoteSettings(TIniDocument& document, const TRemoteSettings& settings) {
    // A file that never had the section and settings still at their defaults leave the document
    // untouched.
    if (!document.HasSection(kSection) && settings == TRemoteSettings())
        return;
    document.WriteBool(kSection, "Enabled", settings.Enabled);
    document.WriteInteger(kSection, "Port", settings.Port);
    // Listen is always written as one of the two words, so the next load reads back exactly the
    // same choice.
    document.WriteString(kSection, "Listen",
                         settings.Listen == RemoteListen::Network ? "Network" : "Local");
    document.WriteString(kSection, "PIN", settings.PIN);
    document.WriteBool(kSection, "OSC", settings.OSC);
    document.WriteBool(kSection, "OSC From Network", settings.OSCFromNetwork);
}

} // namespace quorvane
