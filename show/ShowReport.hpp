// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvane {

// What happened to one cue on the report's day, from the show log. Times of day are seconds since
// the midnight that begins the report's day (past midnight they go on counting: 00:30 the next
// day is 88200); durations are whole seconds.
struct TCueReport {
    // From 1, as the operator sees it.
    std::size_t Number = 0;
    std::string Title;
    std::optional<std::int64_t> ScheduledStart;
    std::optional<std::int64_t> ScheduledEnd;
    std::optional<std::int64_t> ActualStart;
    std::optional<std::int64_t> ActualEnd;
    // How long the count stood paused between its actual start and end.
    std::int64_t Paused = 0;
    // Minutes added less minutes taken, in seconds.
    std::int64_t Added = 0;
    // The length the show planned for it, and the one it took.
    std::optional<std::int64_t> Planned;
    std::optional<std::int64_t> Actual;
    // Actual less planned: positive for an overrun; none unless both are known.
    std::optional<std::int64_t> OverUnder;

    bool operator==(const TCueReport&) const = default;
};

struct TShowReport {
    // The show file's name, without its folders.
    std::string ShowName;
    // The report's day, "YYYY-MM-DD"; empty for a log without events.
    std::string Day;
    // Every day the log has events on, oldest first.
    std::vector<std::string> Days;
    // The cues that ran that day, in the order they first ran.
    std::vector<TCueReport> Cues;
    // Sums over the cues that ran: planned and actual length, and the total over/under.
    std::int64_t Planned = 0;
    std::int64_t Actual = 0;
    std::int64_t OverUnder = 0;
    // Indices into Cues of the cues that overran, the largest overrun first, at most five.
    std::vector<std::size_t> MostOverrun;

    bool operator==(const TShowReport&) const = default;
};

// The columns of the report's CSV, in order.
inline constexpr const char* kReportCsvHeader =
    "Number,Title,Scheduled Start,Scheduled End,Actual Start,Actual End,Paused,Added,Planned,"
    "Actual,Over/Under";

// The report as CSV: the header above, then one row a cue; times of day as HH:MM:SS (the clock's
// time past midnight), durations in whole seconds, empty for what is not known; RFC 4180 quoting,
// CR LF line ends, UTF-8 with a byte-order mark so that spreadsheets read the titles right.
std::string ReportCsv(const TShowReport& report);

} // namespace quorvane
