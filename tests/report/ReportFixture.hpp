// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Hand-made reports: what the show log would give, without a log.

#include "ShowReport.hpp"

#include <string>

namespace quorvane::testing {

constexpr std::int64_t Clock(int hours, int minutes, int seconds = 0) {
    return hours * 3600 + minutes * 60 + seconds;
}

// Three cues on 2024-05-31: one that overran by half a minute, one that finished a minute early
// after a pause and a minute taken, and one without a plan that ran past midnight.
inline TShowReport ThreeCueReport() {
    TShowReport report;
    report.ShowName = "Gala night.csv";
    report.Day = "2024-05-31";
    report.Days = {"2024-05-30", "2024-05-31"};
    TCueReport welcome;
    welcome.Number = 1;
    welcome.Title = "Welcome";
    welcome.ScheduledStart = Clock(10, 0);
    welcome.ScheduledEnd = Clock(10, 1);
    welcome.ActualStart = Clock(10, 0, 5);
    welcome.ActualEnd = Clock(10, 1, 35);
    welcome.Added = 30;
    welcome.Planned = 60;
    welcome.Actual = 90;
    welcome.OverUnder = 30;
    TCueReport keynote;
    keynote.Number = 2;
    keynote.Title = "Keynote \u2014 Dr. M\u00fcller";
    keynote.ScheduledStart = Clock(10, 1);
    keynote.ScheduledEnd = Clock(10, 21);
    keynote.ActualStart = Clock(10, 1, 40);
    keynote.ActualEnd = Clock(10, 20, 40);
    keynote.Paused = 65;
    keynote.Added = -60;
    keynote.Planned = 1200;
    keynote.Actual = 1140;
    keynote.OverUnder = -60;
    TCueReport panel;
    panel.Number = 4;
    panel.Title = "Late panel";
    panel.ActualStart = Clock(23, 59, 50);
    panel.ActualEnd = Clock(24 + 1, 3, 20);
    panel.Actual = 3810;
    report.Cues = {welcome, keynote, panel};
    report.Planned = 1260;
    report.Actual = 5040;
    report.OverUnder = -30;
    report.MostOverrun = {0};
    return report;
}

// `count` cues of five minutes each from 09:00, every third overrunning by a minute, with long
// titles.
inline TShowReport LongReport(std::size_t count) {
    TShowReport report;
    report.ShowName = "Conference.csv";
    report.Day = "2024-06-01";
    report.Days = {report.Day};
    std::int64_t at = Clock(9, 0);
    for (std::size_t i = 0; i < count; ++i) {
        TCueReport cue;
        cue.Number = i + 1;
        cue.Title = "Session " + std::to_string(i + 1) +
                    ": a talk with a title far too long to fit its column on paper";
        cue.ScheduledStart = at;
        cue.ScheduledEnd = at + 300;
        cue.Planned = 300;
        cue.Actual = i % 3 == 0 ? 360 : 280;
        cue.OverUnder = *cue.Actual - 300;
        cue.ActualStart = at;
        cue.ActualEnd = at + *cue.Actual;
        at += *cue.Actual;
        report.Planned += 300;
        report.Actual += *cue.Actual;
        report.OverUnder += *cue.OverUnder;
        report.Cues.push_back(cue);
    }
    for (std::size_t i = 0; i < count && report.MostOverrun.size() < 5; i += 3)
        report.MostOverrun.push_back(i);
    return report;
}

} // namespace quorvane::testing
