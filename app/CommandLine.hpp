// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>
#include <vector>

namespace quorvane {

// What the command line asks for, once Qt has taken its own options out of it.
struct TCommandLine {
    enum class Action { Run, Help, Version, Unknown };
    Action Do = Action::Run;
    // The settings file and any further names, as the bytes given; only the first counts.
    std::vector<std::string> Files;
    // The unknown option, for Action::Unknown.
    std::string Option;
};

// "--help" or "-h" and "--version" win wherever they stand before "--"; any other argument that
// begins with "-" before "--" is unknown. After "--" every argument is a name, so a settings
// file whose name begins with "-" can still be given. A lone "-" is a name.
TCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The text "--help" prints: how to start the program, where its settings live, its keys and
// its remote control.
std::string UsageText();

} // namespace quorvane
