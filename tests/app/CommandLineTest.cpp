// SPDX-License-Identifier: GPL-3.0-or-later

// The command line as a user types it, once Qt has taken its own options out.
#include "CommandLine.hpp"

#include <gtest/gtest.h>

using namespace quorvane;
using Action = TCommandLine::Action;

// Each row is the argument list left after Qt has taken its own options, with the action, the file
// names and the first unknown option expected. The rows show the rules: help beats an unknown
// option, the first unknown option is the one reported, and after a "--" every argument is a name,
// even "--help" or a second "--". A lone "-" is a name too.
TEST(CommandLine, ReadsOptionsNamesAndTheEndOfOptions) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        Action action;
        std::vector<std::string> files;
        std::string option;
    } cases[] = {
        {"nothing", {}, Action::Run, {}, ""},
        {"a path", {"show.ini"}, Action::Run, {"show.ini"}, ""},
        {"--help", {"--help"}, Action::Help, {}, ""},
        {"-h", {"-h"}, Action::Help, {}, ""},
        {"--version", {"--version"}, Action::Version, {}, ""},
        {"--bogus", {"--bogus"}, Action::Unknown, {}, "--bogus"},
        {"the first unknown option is told", {"-x", "--y"}, Action::Unknown, {}, "-x"},
        {"help wins over an unknown option", {"--bogus", "-h"}, Action::Help, {}, "--bogus"},
        {"help after a path", {"show.ini", "--help"}, Action::Help, {"show.ini"}, ""},
        {"-- alone", {"--"}, Action::Run, {}, ""},
        {"a name with a dash after --", {"--", "-x.ini"}, Action::Run, {"-x.ini"}, ""},
        {"--help after -- is a name", {"--", "--help"}, Action::Run, {"--help"}, ""},
        {"a second -- is a name", {"--", "--"}, Action::Run, {"--"}, ""},
        {"a lone dash is a name", {"-"}, Action::Run, {"-"}, ""},
    };
    for (const auto& c : cases) {
        const TCommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.Do, c.action) << c.name;
        // Files are compared only when the action is not Help or Version, so the show.ini listed
        // for "help after a path" is not checked.
        if (c.action != Action::Help && c.action != Action::Version) {
            EXPECT_EQ(line.Files, c.files) << c.name;
        }
        // The option is compared only for Unknown; the "--bogus" in the help-wins row is not
        // checked, because that row's action is Help.
        if (c.action == Action::Unknown) {
            EXPECT_EQ(line.Option, c.option) << c.name;
        }
    }
}
