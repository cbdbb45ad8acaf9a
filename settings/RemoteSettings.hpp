// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <string>

namespace quorvane {

class TIniDocument;

enum class RemoteListen { Local, Network };

// The remote control's settings, kept in the section "Remote" after the six of the timer.
struct TRemoteSettings {
    static constexpr int kDefaultPort = 4610;

    bool Enabled = false;
    int Port = kDefaultPort;
    RemoteListen Listen = RemoteListen::Local;
    std::string PIN;
    bool OSC = true;
    bool OSCFromNetwork = false;

    bool operator==(const TRemoteSettings&) const = default;
};

// Reads the section with the file's tolerant rules: a missing key or a bad value takes the
// default, and any "Listen" value but "Network" means the loopback address only.
TRemoteSettings LoadRemoteSettings(const TIniDocument& document);

// Writes the section only when the file already has it or the settings differ from the
// defaults, so that a program whose remote was never set up writes its file as it always did.
void SaveRemoteSettings(TIniDocument& document, const TRemoteSettings& settings);

} // namespace quorvane
