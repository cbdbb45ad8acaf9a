// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShowReport.hpp"

#include "CueTimeText.hpp"

namespace quorvane {

namespace {

void Field(std::string& row, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        row += text;
        return;
    }
    row += '"';
    for (char c : text) {
        if (c == '"')
            row += '"';
        row += c;
    }
    row += '"';
}

void TimeOfDay(std::string& row, const std::optional<std::int64_t>& seconds) {
    if (seconds) {
        const std::int64_t day = kSecondsPerDay;
        row += TimeOfDayText(static_cast<std::int32_t>((*seconds % day + day) % day));
    }
}

void Seconds(std::string& row, const std::optional<std::int64_t>& seconds) {
    if (seconds)
        row += std::to_string(*seconds);
}

} // namespace

std::string ReportCsv(const TShowReport& report) {
    std::string csv = std::string("\xEF\xBB\xBF") + kReportCsvHeader + "\r\n";
    for (const TCueReport& cue : report.Cues) {
        csv += std::to_string(cue.Number);
        csv += ',';
        Field(csv, cue.Title);
        csv += ',';
        TimeOfDay(csv, cue.ScheduledStart);
        csv += ',';
        TimeOfDay(csv, cue.ScheduledEnd);
        csv += ',';
        TimeOfDay(csv, cue.ActualStart);
        csv += ',';
        TimeOfDay(csv, cue.ActualEnd);
        csv += ',';
        Seconds(csv, cue.Paused);
        csv += ',';
        Seconds(csv, cue.Added);
        csv += ',';
        Seconds(csv, cue.Planned);
        csv += ',';
        Seconds(csv, cue.Actual);
        csv += ',';
        Seconds(csv, cue.OverUnder);
        csv += "\r\n";
    }
    return csv;
}

} // namespace quorvane
