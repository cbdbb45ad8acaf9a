// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ShowLog.hpp"
#include "TShow.hpp"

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

// The show day an event belongs to runs from this time of day to the same time the next day,
// so that a show that goes on past midnight is one day and its late times go on counting
// (00:30 is 88200). Earlier than this, an event belongs to the day before.
inline constexpr std::int64_t kShowDayBegins = 6 * 3600;

// The report of the show day `day` ("YYYY-MM-DD"), or of the log's latest one, from the log's
// events in the order they were written and the show as it is now (for the schedule and the
// planned lengths; a cue is matched by its number).
//
// A cue's run starts at the first Run after it was loaded and ends at the first of: its count
// stopping at the end ("Expired" with "stopped"), its overtime ending, another cue loaded (or the
// same one again), the show closed, the program ended. A run still open when the program was
// killed (the log goes on with "Program Started" or "Show Opened", or simply ends) stays open:
// its end and length are not known, rather than guessed. A cue run more than once is one row:
// the first start, the last end, the pauses and minutes of all its runs, and as its actual
// length the sum of its runs, so that the cues run between are not counted in it.
// Pauses count from "Paused" to "Resumed", or to the run's end. Added sums the changes the
// minutes made while the cue was loaded, also before it ran. Planned is the cue's duration, or
// for an Ends At cue the length the schedule gives it, or for an Ends At Timecode cue its
// TimecodeLength; none for a cue no longer in the show, or whose length is not known.
// ShowName is left empty: the log does not know the show file.
TShowReport BuildShowReport(const std::vector<TShowLogEvent>& events, const TShow& show,
                            std::optional<std::string> day);

// The columns of the report's CSV, in order.
inline constexpr const char* kReportCsvHeader =
    "Number,Title,Scheduled Start,Scheduled End,Actual Start,Actual End,Paused,Added,Planned,"
    "Actual,Over/Under";

// The report as CSV: the header above, then one row a cue; times of day as HH:MM:SS (the clock's
// time past midnight), durations in whole seconds, empty for what is not known; RFC 4180 quoting,
// CR LF line ends, UTF-8 with a byte-order mark so that spreadsheets read the titles right.
std::string ReportCsv(const TShowReport& report);

} // namespace quorvane
