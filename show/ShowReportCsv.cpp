// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShowReport.hpp"

#include "CueTimeText.hpp"
#include "ShowCsv.hpp"

#include <iterator>

namespace quorvane {

namespace {

std::string TimeOfDay(const std::optional<std::int64_t>& seconds) {
    if (!seconds)
        return {};
    const std::int64_t day = kSecondsPerDay;
    // The double modulo folds any count of seconds into one day before formatting, so the report's
    // past-midnight times print as the clock shows them: 88200 becomes 1800, that is 00:30:00, and
    // a negative value wraps back to the evening before.
    return TimeOfDayText(static_cast<std::int32_t>((*seconds % day + day) % day));
}

// Paused and Added are plain integers that convert to a filled optional here, so they always
// print, 0 included; only the optional columns can come out empty.
std::string Seconds(const std::optional<std::int64_t>& seconds) {
    return seconds ? std::to_string(*seconds) : std::string();
}

} // namespace

std::string ReportCsv(const TShowReport& report) {
    // The byte-order mark is written once, before the header, never before a row.
    std::string csv = std::string("\xEF\xBB\xBF") + kReportCsvHeader + "\r\n";
    for (const TCueReport& cue : report.Cues) {
        const std::string fields[] = {std::to_string(cue.Number),    cue.Title,
                                      TimeOfDay(cue.ScheduledStart), TimeOfDay(cue.ScheduledEnd),
                                      TimeOfDay(cue.ActualStart),    TimeOfDay(cue.ActualEnd),
                                      Seconds(cue.Paused),           Seconds(cue.Added),
                                      Seconds(cue.Planned),          Seconds(cue.Actual),
                                      Seconds(cue.OverUnder)};
        // Commas go only between fields, so no row ends with one; every field passes through
        // AppendCsvField.
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            if (i > 0)
                csv += ',';
            AppendCsvField(csv, fields[i]);
        }
        csv += "\r\n";
    }
    return csv;
}

} // namespace quorvane
