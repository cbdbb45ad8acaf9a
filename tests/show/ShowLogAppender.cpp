// SPDX-License-Identifier: GPL-3.0-or-later

// Appends numbered events to a show log as fast as it can, as the program's log writer does,
// until it is killed: the test kills it at a moment it does not choose and reads what is left.
// Usage: ShowLogAppender <log file>

#include "ShowLog.hpp"

#include <cstdio>
#include <string>

using namespace quorvane;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ShowLogAppender <log file>\n");
        return 2;
    }
    TShowLogEvent event;
    event.Time = {2026, 12, 13, 19, 0, 0};
    event.Event = ShowLogEvent::MessageSent;
    // Long lines, so that a kill is likelier to fall inside a write.
    const std::string padding(4000, 'x');
    for (std::size_t number = 1;; ++number) {
        event.Cue = number;
        event.Title = "Cue " + std::to_string(number) + ", \"quoted\"";
        event.TimeLeft = -static_cast<std::int64_t>(number);
        event.Detail = padding;
        if (const auto error = AppendLogLine(argv[1], ShowLogLine(event))) {
            std::fprintf(stderr, "%s\n", error->c_str());
            return 1;
        }
    }
}
