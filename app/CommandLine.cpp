// SPDX-License-Identifier: GPL-3.0-or-later

#include "CommandLine.hpp"

namespace quorvane {

TCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    TCommandLine line;
    // Turns false at the first "--". After it every argument is a name, a second "--" included.
    bool options = true;
    for (const std::string& argument : arguments) {
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "--help" || argument == "-h")) {
            // Returns at once, so later arguments are never looked at. For example, "--bogus -h"
            // gives Help, not Unknown.
            line.Do = TCommandLine::Action::Help;
            return line;
        } else if (options && argument == "--version") {
            line.Do = TCommandLine::Action::Version;
            return line;
        } else if (options && argument.size() > 1 && argument.front() == '-') {
            // The first unknown option is the one told; a later --help still wins.
            if (line.Do != TCommandLine::Action::Unknown) {
                line.Do = TCommandLine::Action::Unknown;
                // For example, "-a x.ini -b" gives Unknown with Option "-a", and Files still gets
                // {"x.ini"}.
                line.Option = argument;
            }
        } else {
            // Names keep their command-line order, so "a.ini b.ini" gives Files {"a.ini",
            // "b.ini"}.
            line.Files.push_back(argument);
        }
    }
    // With no arguments, Do stays Run and Files stays empty.
    return line;
}

std::string UsageText() {
    // A raw string: quotes and line breaks go out as written, from the text after "(" through the
    // newline before ")".
    return R"(Usage: quorvane [options] [--] [settings-file]

A countdown timer for speakers, presenters and stage managers: a control window
for the operator and a display window that shows the speaker the time.

Options:
  -h, --help     print this help and exit
  --version      print the version and exit
  --             end of the options: a settings file whose name begins with "-"
                 may follow
Qt's own options (-platform, -display, -style, ...) are taken as well.

Settings: the file named on the command line; without one, quorvane.ini beside
the executable, or ~/.config/Quorvane/quorvane.ini when that folder cannot be
written or the program is installed under /usr or /opt. They are saved when the
control window closes (File > Exit, Alt+F4, or SIGTERM).

Keys (both windows, also while the control window is in the tray):
  Ctrl+R Run            Ctrl+P Pause            Ctrl+S Set Start
  Ctrl+J Jump           Space Quick Restart     Ctrl+Up/Down Add/Take a Minute
  Ctrl+B Blackout       Ctrl+T Attention        F11 Full Screen
  Escape Clear the message (Message tab)        Alt+F4 Exit

Remote control: off until switched on in View > Remote Control...; it listens on
port 4610 (HTTP, WebSocket and OSC) and shows the viewer at
http://127.0.0.1:4610/ in a browser.

Exit status: 0 when the program ended and saved its settings; 1 when no display
could be reached or the settings could not be saved; 2 for an unknown option.
)";
}

} // namespace quorvane
