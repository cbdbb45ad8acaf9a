// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShowReport.hpp"

#include "ShowSchedule.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <utility>

namespace quorvane {

namespace {

// Seconds in a day; a show day's small hours are carried past it, so 00:30 that still belongs to
// the day before stands at second 88200.
constexpr std::int64_t kDay = 86400;

struct TDayTime {
    std::string Day;
    std::int64_t Second = 0;
};

// Times before kShowDayBegins belong to the previous date and get a day added, so seconds keep
// rising across midnight within one show day and differences between events stay right.
TDayTime ShowDayOf(const TWallTime& time) {
    const std::int64_t second = time.SecondOfDay();
    if (second < kShowDayBegins)
        return {DateText(AddDays(time, -1)), second + kDay};
    return {DateText(time), second};
}

// from_chars takes no leading '+', so it is stripped first; anything not wholly a number, empty
// included, counts as no change.
std::int64_t MinuteChange(const std::string& detail) {
    std::string_view text = detail;
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int64_t change = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), change);
    return error == std::errc() && end == text.data() + text.size() ? change : 0;
}

// What the log tells of one cue.
struct TCueRuns {
    std::size_t Order = 0;
    std::string Title;
    std::optional<std::int64_t> FirstStart;
    std::optional<std::int64_t> LastEnd;
    // The run under way, until it ends or the program that ran it is gone.
    std::optional<std::int64_t> OpenStart;
    std::optional<std::int64_t> PausedSince;
    // The latest run has no end.
    bool LeftOpen = false;
    std::int64_t Length = 0;
    std::int64_t Paused = 0;
    bool Ran = false;
};

// Replays one show day's events in order: which cue is loaded, whether its first Run is still
// awaited, and which run is open. Cues and Added are keyed by the cue number the log recorded.
class TReplay {
public:
    std::map<std::size_t, TCueRuns> Cues;
    std::map<std::size_t, std::int64_t> Added;

    void Take(const TShowLogEvent& event, std::int64_t at) {
        switch (event.Event) {
        case ShowLogEvent::ProgramStarted:
        case ShowLogEvent::ShowOpened:
        case ShowLogEvent::LogStarted:
            // A new program or log: a run still open was cut off by a kill and stays open.
            Abandon();
            m_loaded.reset();
            m_startPending = false;
            break;
        case ShowLogEvent::ProgramEnded:
        case ShowLogEvent::ShowClosed:
            End(at);
            m_loaded.reset();
            m_startPending = false;
            break;
        case ShowLogEvent::CueLoaded:
            End(at);
            m_loaded = event.Cue;
            // Cue 0 means nothing loaded, so no Run can start a run.
            m_startPending = event.Cue > 0;
            break;
        case ShowLogEvent::Run:
            // Only the first Run after a load of the same cue starts a run; a Run after a stop at
            // expiry, with no new load, is not counted again.
            if (m_startPending && m_loaded == event.Cue)
                Start(event, at);
            break;
        case ShowLogEvent::Paused:
            // A second Paused before a Resumed keeps the earlier start of the pause.
            if (m_open && !Cues[*m_open].PausedSince)
                Cues[*m_open].PausedSince = at;
            break;
        case ShowLogEvent::Resumed:
            if (m_open) {
                TCueRuns& cue = Cues[*m_open];
                if (cue.PausedSince)
                    cue.Paused += at - *std::exchange(cue.PausedSince, std::nullopt);
            }
            break;
        case ShowLogEvent::MinuteAdded:
        case ShowLogEvent::MinuteTaken:
            if (event.Cue > 0)
                Added[event.Cue] += MinuteChange(event.Detail);
            break;
        case ShowLogEvent::Expired:
            // An "overtime" expiry counts on, so its run ends only at OvertimeEnded.
            if (event.Detail == "stopped" && m_open == event.Cue)
                End(at);
            break;
        case ShowLogEvent::OvertimeEnded:
            if (m_open == event.Cue)
                End(at);
            break;
        case ShowLogEvent::MessageSent:
        case ShowLogEvent::MessageCleared:
        case ShowLogEvent::BlackoutOn:
        case ShowLogEvent::BlackoutOff:
            break;
        }
    }

    // The log ends here: a run under way is open as at a kill.
    void Finish() { Abandon(); }

private:
    // Order, title and first start are fixed by the cue's first run; a later load and run of the
    // same cue only opens a new run.
    void Start(const TShowLogEvent& event, std::int64_t at) {
        m_startPending = false;
        TCueRuns& cue = Cues[event.Cue];
        if (!cue.Ran) {
            cue.Ran = true;
            cue.Order = m_order++;
            cue.Title = event.Title;
            cue.FirstStart = at;
        }
        cue.OpenStart = at;
        cue.PausedSince.reset();
        cue.LeftOpen = false;
        m_open = event.Cue;
    }

    // Length takes the whole span, pauses included; Paused holds them apart. Run at 100, Paused at
    // 160, Resumed at 190, Expired "stopped" at 400: Length 300, Paused 30.
    void End(std::int64_t at) {
        if (!m_open)
            return;
        TCueRuns& cue = Cues[*std::exchange(m_open, std::nullopt)];
        if (cue.PausedSince)
            cue.Paused += at - *std::exchange(cue.PausedSince, std::nullopt);
        cue.Length += at - *cue.OpenStart;
        cue.LastEnd = at;
        cue.OpenStart.reset();
    }

    // The run's time is not added, as its end is unknown; LeftOpen keeps the report from showing
    // an end.
    void Abandon() {
        if (!m_open)
            return;
        TCueRuns& cue = Cues[*std::exchange(m_open, std::nullopt)];
        // The pause under way when the program went is not known to have ended either.
        cue.PausedSince.reset();
        cue.OpenStart.reset();
        cue.LeftOpen = true;
    }

    std::optional<std::size_t> m_loaded;
    bool m_startPending = false;
    std::optional<std::size_t> m_open;
    std::size_t m_order = 0;
};

} // namespace

// Show days are gathered from every event; with no day asked for, the latest is taken, as
// "YYYY-MM-DD" sorts in date order. A day with no events yields no rows, and no events at all an
// empty report.
TShowReport BuildShowReport(const std::vector<TShowLogEvent>& events, const TShow& show,
                            std::optional<std::string> day) {
    TShowReport report;
    std::set<std::string> days;
    for (const TShowLogEvent& event : events)
        days.insert(ShowDayOf(event.Time).Day);
    report.Days.assign(days.begin(), days.end());
    if (day)
        report.Day = *day;
    else if (!report.Days.empty())
        report.Day = report.Days.back();
    if (report.Day.empty())
        return report;

    TReplay replay;
    for (const TShowLogEvent& event : events) {
        const TDayTime at = ShowDayOf(event.Time);
        if (at.Day == report.Day)
            replay.Take(event, at.Second);
    }
    replay.Finish();

    auto schedule = ScheduleOf(show);
    // A show planned to begin in the small hours is on the day before, as its events are.
    const auto first = std::find_if(schedule.begin(), schedule.end(),
                                    [](const auto& slot) { return slot.has_value(); });
    // Only the first scheduled slot is checked: when it starts before kShowDayBegins, every slot
    // moves a day on, to match ShowDayOf's seconds.
    if (first != schedule.end() && (*first)->Start < kShowDayBegins)
        for (auto& slot : schedule)
            if (slot) {
                slot->Start += kDay;
                slot->End += kDay;
            }

    // Rows follow the order in which cues first ran that day, not their numbers.
    std::vector<std::pair<std::size_t, std::size_t>> order; // (first run, cue number)
    for (const auto& [number, runs] : replay.Cues)
        if (runs.Ran)
            order.emplace_back(runs.Order, number);
    std::sort(order.begin(), order.end());

    for (const auto& [unused, number] : order) {
        const TCueRuns& runs = replay.Cues[number];
        TCueReport row;
        row.Number = number;
        row.Title = runs.Title;
        const auto index = show.IndexOfNumber(number);
        // The show may have changed since the log; a number it no longer has gets no schedule or
        // plan.
        if (index && *index < schedule.size() && schedule[*index]) {
            row.ScheduledStart = schedule[*index]->Start;
            row.ScheduledEnd = schedule[*index]->End;
        }
        if (index) {
            const TCue& cue = show.Cues[*index];
            // The plan is the cue's duration, else its timecode length when it has no end time,
            // else its scheduled span.
            if (CountsForItsDuration(cue))
                row.Planned = cue.Duration;
            else if (!cue.EndsAt)
                row.Planned = TimecodeLength(cue);
            else if (row.ScheduledStart)
                row.Planned = *row.ScheduledEnd - *row.ScheduledStart;
        }
        row.ActualStart = runs.FirstStart;
        row.Paused = runs.Paused;
        const auto added = replay.Added.find(number);
        row.Added = added == replay.Added.end() ? 0 : added->second;
        // The actual length is given only when the latest run ended; one left open hides the
        // earlier runs' length too.
        if (!runs.LeftOpen && runs.LastEnd) {
            row.ActualEnd = runs.LastEnd;
            row.Actual = runs.Length;
        }
        if (row.Actual && row.Planned)
            row.OverUnder = *row.Actual - *row.Planned;
        // Totals add only rows that have the value; a row without a plan adds its actual time but
        // no over/under.
        report.Planned += row.Planned.value_or(0);
        report.Actual += row.Actual.value_or(0);
        report.OverUnder += row.OverUnder.value_or(0);
        report.Cues.push_back(std::move(row));
    }

    // The overrunning rows' indices, largest overrun first; the stable sort keeps run order on
    // ties, and at most five are kept.
    for (std::size_t i = 0; i < report.Cues.size(); ++i)
        if (report.Cues[i].OverUnder.value_or(0) > 0)
            report.MostOverrun.push_back(i);
    std::stable_sort(report.MostOverrun.begin(), report.MostOverrun.end(),
                     [&](std::size_t a, std::size_t b) {
                         return *report.Cues[a].OverUnder > *report.Cues[b].OverUnder;
                     });
    if (report.MostOverrun.size() > 5)
        report.MostOverrun.resize(5);
    return report;
}

} // namespace quorvane
