// SPDX-License-Identifier: GPL-3.0-or-later

// The show log as the program writes it: the document with its logger on a real file, the
// engine and the runner on virtual time, and a wall clock that follows the engine's clock.

#include "ShowDocument.hpp"
#include "show/PostQueue.hpp"

#include "ShowCsv.hpp"
#include "ShowLog.hpp"
#include "ShowReport.hpp"
#include "TempFolderTest.hpp"
#include "engine/EngineHarness.hpp"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

namespace fs = std::filesystem;

// 19:00:00 as a second of the day: 19 × 3600 = 68400.
constexpr int k19h = 19 * 3600;

// The date of the show, and the engine's clock for the time of day.
struct FakeWallClock : IWallClock {
    // Tests move date forward by hand when the engine's clock wraps past midnight. The time of day
    // always follows FakeClock's SecondOfDay.
    explicit FakeWallClock(const FakeClock& clock)
        : m_clock(clock) {}
    TWallTime date{2026, 12, 13};
    TWallTime Now() const override {
        // For example, second 68410 gives 68410 / 3600 = 19, 68410 / 60 % 60 = 0 and 68410 % 60 =
        // 10, which is 19:00:10.
        const int second = m_clock.SecondOfDay();
        return {date.Year, date.Month, date.Day, second / 3600, second / 60 % 60, second % 60};
    }

private:
    // This is held by reference, so the engine's clock must outlive this object.
    const FakeClock& m_clock;
};

TCue Cue(std::string title, std::int32_t duration,
         CounterMode mode = CounterMode::CountDownToZero) {
    TCue cue;
    cue.Title = std::move(title);
    cue.Duration = duration;
    cue.Mode = mode;
    return cue;
}

// The operator's view of the log: what a line says, with the time as the clock showed it.
struct Line {
    // The time of day as hh:mm:ss text and the event's display name, so that expected lines read
    // like the log.
    std::string time;
    std::string event;
    std::size_t cue;
    std::string title;
    std::optional<std::int64_t> left;
    std::string detail;
    // The defaulted comparison checks every field, including an absent versus a present time left.
    bool operator==(const Line&) const = default;
};

// This is used by gtest to print a Line in failure messages; an absent time left prints as "-".
void PrintTo(const Line& line, std::ostream* out) {
    *out << line.time << " " << line.event << " " << line.cue << " " << line.title << " "
         << (line.left ? std::to_string(*line.left) : "-") << " " << line.detail;
}

class ShowLogger : public TempFolderTest, protected EngineWorld {
protected:
    // Work the document posts to the event loop waits here until posted.Run is called.
    PostQueue posted;
    FakeWallClock wall{clock};
    std::unique_ptr<TShowDocument> document;
    std::string path;

    void SetUp() override {
        TempFolderTest::SetUp();
        // Every test starts at 19:00:00, before the document is made, so its first events carry
        // that time.
        clock.second = k19h;
        path = PathOf("gala.csv");
        document = Make();
    }
    void TearDown() override {
        // The document is destroyed first, and then the work it posted on the way out is run, all
        // before the temp folder is torn down.
        document.reset();
        posted.Run();
        TempFolderTest::TearDown();
    }
    // This wires a document to the shared engine, clock, poster and wall clock. Tests call it
    // again to stand for a program started anew.
    std::unique_ptr<TShowDocument> Make() {
        return std::make_unique<TShowDocument>(engine, clock, posted.Poster(), &wall);
    }
    void Open(const TShow& show) {
        // The show is written as CSV and then opened; Open returns nothing on success.
        Put(path, WriteShowCsv(show));
        ASSERT_FALSE(document->Open(path));
    }
    // Seconds of the wall clock and of the engine's tick, each followed by the event loop.
    void Seconds(int n) {
        for (int i = 0; i < n; ++i) {
            // Wraps at 86400, so the second after 23:59:59 is 0.
            clock.second = (clock.second + 1) % 86400;
            timers.Advance(1000);
            // Posted work runs inside each second, so events land with that second's time.
            posted.Run();
        }
    }
    TShowLogRead Read() {
        // FlushLog makes every queued line reach the file before it is read.
        document->FlushLog();
        return ReadShowLog(Get(document->LogPath()));
    }
    std::vector<Line> Lines() {
        std::vector<Line> lines;
        for (const TShowLogEvent& e : Read().Events)
            lines.push_back({WallTimeText(e.Time).substr(11),
                             std::string(ShowLogEventName(e.Event)), e.Cue, e.Title, e.TimeLeft,
                             e.Detail});
        return lines;
    }
    TShowRunner& Runner() { return document->Runner(); }
};

TEST_F(ShowLogger, EachEventIsRecordedInOrderWithItsCueAndTimeLeft) {
    TShow show;
    show.Cues = {Cue("Welcome, \"all\"", 120), Cue("Overtime talk", 3, CounterMode::CountDownToMin),
                 Cue("Thanks", 30)};
    Open(show);
    Runner().actNext.Execute();
    engine.actRun.Execute();
    Seconds(10);
    engine.SetBlackout(true);
    Seconds(1);
    engine.SetBlackout(false);
    engine.Controls.edtMessageText.SetText("Five minutes, please");
    engine.actMessageSend.Execute();
    Seconds(1);
    engine.actMessageClear.Execute();
    engine.actPause.Execute();
    Seconds(5);
    engine.actRun.Execute();
    engine.actAddMinute.Execute();
    Seconds(1);
    engine.actTakeMinute.Execute();
    // More than is left: the take stops at zero and the count expires.
    engine.actTakeMinute.Execute();
    engine.actTakeMinute.Execute();
    Seconds(1);
    // The counting-on mode: past zero, then on to the next load.
    Runner().actNext.Execute();
    engine.actRun.Execute();
    Seconds(5);
    // Cue 2 is loaded while it counts on past zero. It was 2 seconds past, so Overtime Ended shows
    // -2.
    Runner().actNext.Execute();
    document->Close();

    // Time left is the count when the event happened. For example, 120 minus 10 seconds is 110 at
    // Blackout On. After +60 it was 168, and one second later 167. Takes then give 107, then 47,
    // then a take of only 47 that ends at 0.
    const std::vector<Line> expected = {
        {"19:00:00", "Program Started", 0, "", std::nullopt, ""},
        {"19:00:00", "Show Opened", 0, "", std::nullopt, "gala.csv"},
        {"19:00:00", "Cue Loaded", 1, "Welcome, \"all\"", 120, ""},
        {"19:00:00", "Run", 1, "Welcome, \"all\"", 120, ""},
        {"19:00:10", "Blackout On", 1, "Welcome, \"all\"", 110, ""},
        {"19:00:11", "Blackout Off", 1, "Welcome, \"all\"", 109, ""},
        {"19:00:11", "Message Sent", 1, "Welcome, \"all\"", 109, "Five minutes, please"},
        {"19:00:12", "Message Cleared", 1, "Welcome, \"all\"", 108, ""},
        {"19:00:12", "Paused", 1, "Welcome, \"all\"", 108, ""},
        {"19:00:17", "Resumed", 1, "Welcome, \"all\"", 108, ""},
        {"19:00:17", "Minute Added", 1, "Welcome, \"all\"", 168, "+60"},
        {"19:00:18", "Minute Taken", 1, "Welcome, \"all\"", 107, "-60"},
        {"19:00:18", "Minute Taken", 1, "Welcome, \"all\"", 47, "-60"},
        {"19:00:18", "Minute Taken", 1, "Welcome, \"all\"", 0, "-47"},
        {"19:00:18", "Expired", 1, "Welcome, \"all\"", 0, "stopped"},
        {"19:00:19", "Cue Loaded", 2, "Overtime talk", 3, ""},
        {"19:00:19", "Run", 2, "Overtime talk", 3, ""},
        {"19:00:22", "Expired", 2, "Overtime talk", 0, "overtime"},
        {"19:00:24", "Overtime Ended", 2, "Overtime talk", -2, ""},
        {"19:00:24", "Cue Loaded", 3, "Thanks", 30, ""},
        {"19:00:24", "Show Closed", 3, "Thanks", 30, ""},
    };
    // Close moves the log away from the document; read the file it wrote.
    document->FlushLog();
    std::vector<Line> lines;
    // The log of the show file at path lives at path plus ".log.csv".
    for (const TShowLogEvent& e : ReadShowLog(Get(path + ".log.csv")).Events)
        lines.push_back({WallTimeText(e.Time).substr(11), std::string(ShowLogEventName(e.Event)),
                         e.Cue, e.Title, e.TimeLeft, e.Detail});
    EXPECT_EQ(lines, expected);
}

// A show of four cues from 19:00: the first paused and over, the second given a minute and run
// into overtime, the third skipped, the fourth cut by a minute.
class ShowReportOfADay : public ShowLogger {
protected:
    // Cue 1 runs 100 s, is paused 20 s, then runs its last 200 s and expires at t0+320. Next at
    // t0+330 starts cue 2, which gets +60 after 60 s and runs 690 s more, to t0+1080. Next skips
    // cue 3 and loads cue 4 at index 3. Cue 4 loses a minute after 10 s and expires at t0+1620
    // after 540 s.
    void RunTheShow() {
        TShow show;
        show.Cues = {Cue("Welcome", 300),
                     Cue("Keynote, \"big\" ideas", 600, CounterMode::CountDownToMin),
                     Cue("Skipped", 100), Cue("Panel", 600)};
        show.Cues[0].ScheduledStart = k19h;
        show.Cues[2].Skip = true;
        Open(show);
        Runner().actNext.Execute();
        engine.actRun.Execute();
        Seconds(100);
        engine.actPause.Execute();
        Seconds(20);
        engine.actRun.Execute();
        Seconds(200);
        EXPECT_EQ(State(), CounterState::Expired);
        Seconds(10);
        Runner().actNext.Execute();
        engine.actRun.Execute();
        Seconds(60);
        engine.actAddMinute.Execute();
        Seconds(690);
        Runner().actNext.Execute();
        ASSERT_EQ(Runner().Current(), 3u);
        engine.actRun.Execute();
        Seconds(10);
        engine.actTakeMinute.Execute();
        Seconds(530);
        EXPECT_EQ(State(), CounterState::Expired);
    }
};

// The report's figures for one cue, flattened so that a whole row can be compared and printed.
struct Figures {
    std::size_t number;
    std::optional<std::int64_t> scheduledStart, scheduledEnd, start, end;
    std::int64_t paused, added;
    std::optional<std::int64_t> planned, actual, overUnder;
};

std::vector<Figures> FiguresOf(const TShowReport& report) {
    std::vector<Figures> rows;
    for (const TCueReport& c : report.Cues)
        rows.push_back({c.Number, c.ScheduledStart, c.ScheduledEnd, c.ActualStart, c.ActualEnd,
                        c.Paused, c.Added, c.Planned, c.Actual, c.OverUnder});
    return rows;
}

// std::tie compares all ten fields in order.
bool operator==(const Figures& a, const Figures& b) {
    return std::tie(a.number, a.scheduledStart, a.scheduledEnd, a.start, a.end, a.paused, a.added,
                    a.planned, a.actual, a.overUnder) ==
           std::tie(b.number, b.scheduledStart, b.scheduledEnd, b.start, b.end, b.paused, b.added,
                    b.planned, b.actual, b.overUnder);
}

void PrintTo(const Figures& f, std::ostream* out) {
    const auto o = [](const std::optional<std::int64_t>& v) {
        return v ? std::to_string(*v) : std::string("-");
    };
    *out << f.number << ": " << o(f.scheduledStart) << "-" << o(f.scheduledEnd) << " ran "
         << o(f.start) << "-" << o(f.end) << " paused " << f.paused << " added " << f.added
         << " planned " << o(f.planned) << " actual " << o(f.actual) << " over " << o(f.overUnder);
}

constexpr std::int64_t t0 = k19h;

TEST_F(ShowReportOfADay, GivesEachCueThatRanItsFigures) {
    RunTheShow();
    const TShowReport report = document->Report();
    EXPECT_EQ(report.ShowName, "gala.csv");
    EXPECT_EQ(report.Day, "2026-12-13");
    EXPECT_EQ(report.Days, std::vector<std::string>{"2026-12-13"});
    // Cue 2's scheduled start is cue 1's scheduled end, and skipped cue 3 gets no time, so cue 4
    // follows at t0+900. Cue 2 ran 1080 - 330 = 750 s against 600 planned, so it is 150 over: the
    // added minute does not change planned. Cue 4 ran 540 s, 60 under.
    const std::vector<Figures> expected = {
        // number, scheduled, actual, paused, added, planned, actual, over/under
        {1, t0, t0 + 300, t0, t0 + 320, 20, 0, 300, 320, 20},
        {2, t0 + 300, t0 + 900, t0 + 330, t0 + 1080, 0, 60, 600, 750, 150},
        {4, t0 + 900, t0 + 1500, t0 + 1080, t0 + 1620, 0, -60, 600, 540, -60},
    };
    EXPECT_EQ(FiguresOf(report), expected);
    EXPECT_EQ(report.Cues[1].Title, "Keynote, \"big\" ideas");
    // 300+600+600 = 1500 planned; 320+750+540 = 1610 actual; 20+150-60 = 110 over.
    EXPECT_EQ(report.Planned, 1500);
    EXPECT_EQ(report.Actual, 1610);
    EXPECT_EQ(report.OverUnder, 110);
    // Indexes into Cues, largest overrun first: cue 2 with 150, then cue 1 with 20. Cue 4 ran
    // under and is not listed.
    EXPECT_EQ(report.MostOverrun, (std::vector<std::size_t>{1, 0}));
    // The runner, watching the same show, agrees on when each cue ran.
    for (const TCueReport& cue : report.Cues) {
        // Cue numbers start at 1, and the runner's table is indexed from 0.
        const TActualTimes& actual = Runner().Actual()[cue.Number - 1];
        EXPECT_EQ(cue.ActualStart, actual.Start) << cue.Number;
        EXPECT_EQ(cue.ActualEnd, actual.End) << cue.Number;
    }
}

TEST(ShowReport, PlansACueThatCountsToATimecodeForTheTimeBetweenItsTimecodes) {
    TShow show;
    show.Cues = {Cue("Roll", 0), Cue("Roll on", 0)};
    show.Cues[0].ScheduledStart = k19h;
    show.Cues[0].StartAtTimecode = TTimecode{1, 0, 0, 0, kCueTimecodeRate};
    show.Cues[0].EndsAtTimecode = TTimecode{1, 0, 30, 0, kCueTimecodeRate};
    // Without a Start At Timecode how long the video runs is not known.
    show.Cues[1].EndsAtTimecode = TTimecode{1, 5, 0, 0, kCueTimecodeRate};
    // Builds an event at 19:00 plus the given second, with an empty title and detail.
    const auto at = [](int second, ShowLogEvent event, std::size_t cue) {
        return TShowLogEvent{TWallTime{2026, 12, 13, 19, 0, second}, event, cue, "", 0, ""};
    };
    const std::vector<TShowLogEvent> events = {
        at(0, ShowLogEvent::CueLoaded, 1), at(0, ShowLogEvent::Run, 1),
        at(40, ShowLogEvent::CueLoaded, 2), at(40, ShowLogEvent::Run, 2),
        at(50, ShowLogEvent::ShowClosed, 2)};
    const TShowReport report = BuildShowReport(events, show, std::nullopt);
    ASSERT_EQ(report.Cues.size(), 2u);
    // The two timecodes are thirty seconds apart, so planned is 30 and the scheduled end is
    // 19:00:30. It ran 40 s, so it is 10 over.
    EXPECT_EQ(report.Cues[0].Planned, 30);
    EXPECT_EQ(report.Cues[0].ScheduledEnd, k19h + 30);
    EXPECT_EQ(report.Cues[0].OverUnder, 10);
    EXPECT_EQ(report.Cues[1].Planned, std::nullopt);
    // Cue 2 ran from second 40 to Show Closed at 50, so its actual is known though its planned is
    // not.
    EXPECT_EQ(report.Cues[1].Actual, 10);
    EXPECT_EQ(report.Cues[1].OverUnder, std::nullopt);
}

TEST_F(ShowReportOfADay, IsTheSameAfterAKillAndAStartAgain) {
    RunTheShow();
    const TShowReport before = document->Report();
    // Killed: no "Program Ended", and the line it was writing cut short.
    const std::string killed = Get(document->LogPath()) + "2026-12-13 19:27:0";
    document.reset();
    posted.Run();
    // Written after the document is gone, this replaces whatever closing added, so the file looks
    // as a kill would leave it.
    Put(path + ".log.csv", killed);
    // The program starts again two minutes later.
    clock.second += 120;
    document = Make();
    ASSERT_FALSE(document->Open(path));
    Seconds(5);
    const TShowReport after = document->Report();
    // The new start's own events change no cue's figures.
    EXPECT_EQ(after, before);
    // The cut piece is counted once as skipped.
    EXPECT_EQ(Read().Skipped, 1u);
}

TEST_F(ShowReportOfADay, LeavesARunCutOffByAKillOpen) {
    RunTheShow();
    // Cue 1 is loaded again and run for 30 s, with no end before the copy is taken.
    Runner().Load(0);
    engine.actRun.Execute();
    Seconds(30);
    const TShowReport withEnd = document->Report();
    const std::string killed = Get(document->LogPath());
    document.reset();
    posted.Run();
    // The restored copy ends inside that run; whatever closing wrote is gone.
    Put(path + ".log.csv", killed);
    document = Make();
    ASSERT_FALSE(document->Open(path));
    const TShowReport report = document->Report();
    ASSERT_EQ(report.Cues.size(), 3u);
    // Cue 1 ran again, and that run has no end the log knows of.
    EXPECT_EQ(report.Cues[0].ActualStart, t0);
    EXPECT_EQ(report.Cues[0].ActualEnd, std::nullopt);
    EXPECT_EQ(report.Cues[0].Actual, std::nullopt);
    EXPECT_EQ(report.Cues[0].OverUnder, std::nullopt);
    EXPECT_EQ(report.Cues[1], withEnd.Cues[1]);
}

TEST_F(ShowReportOfADay, ReportsTheDayAskedForAndRunsPastMidnightAsOneDay) {
    TShow show;
    show.Cues = {Cue("Late", 3600)};
    show.Cues[0].ScheduledStart = 23 * 3600 + 30 * 60;
    Open(show);
    Runner().actNext.Execute();
    clock.second = 23 * 3600 + 30 * 60;
    engine.actRun.Execute();
    // Past midnight on the wall clock: the next date.
    for (int i = 0; i < 3600; ++i) {
        Seconds(1);
        if (clock.second == 0)
            wall.date = AddDays(wall.date, 1);
    }
    EXPECT_EQ(State(), CounterState::Expired);
    // The date is moved one more day, so the show runs again two days after it began and the day
    // between has nothing.
    wall.date = AddDays(wall.date, 1);
    clock.second = k19h;
    Runner().actNext.Execute();
    Runner().Load(0);
    engine.actRun.Execute();
    Seconds(10);

    const TShowReport latest = document->Report();
    EXPECT_EQ(latest.Day, "2026-12-15");
    EXPECT_EQ(latest.Days, (std::vector<std::string>{"2026-12-13", "2026-12-15"}));
    const TShowReport first = document->Report("2026-12-13");
    ASSERT_EQ(first.Cues.size(), 1u);
    EXPECT_EQ(first.Cues[0].ActualStart, 23 * 3600 + 30 * 60);
    // The run is kept on its first day: 86400 + 1800 is half past midnight the next day, a full
    // hour after 23:30, so it is neither over nor under.
    EXPECT_EQ(first.Cues[0].ActualEnd, 86400 + 30 * 60);
    EXPECT_EQ(first.Cues[0].ScheduledEnd, 86400 + 30 * 60);
    EXPECT_EQ(first.Cues[0].OverUnder, 0);
    EXPECT_TRUE(document->Report("2026-12-14").Cues.empty());
}

TEST_F(ShowLogger, ALogThatCannotBeWrittenIsToldOnceAndTheTimerRunsOn) {
    TShow show;
    show.Cues = {Cue("A", 60), Cue("B", 60)};
    // A folder where the log would be.
    fs::create_directory(path + ".log.csv");
    std::vector<std::string> told;
    // This records LogProblem only when it differs from the last text seen.
    document->Changed.Watch([&] {
        if (told.empty() || told.back() != document->LogProblem())
            told.push_back(document->LogProblem());
    });
    Open(show);
    Runner().actNext.Execute();
    engine.actRun.Execute();
    Seconds(10);
    engine.actPause.Execute();
    engine.actRun.Execute();
    Seconds(10);
    document->FlushLog();
    // The timer went on despite failed writes: 60 - 10 - 10 = 40.
    EXPECT_EQ(engine.Counter.Count, 40);
    // One empty notice, then one naming the file, however many events failed.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], "");
    EXPECT_NE(told[1].find("gala.csv.log.csv"), std::string::npos);
    // The show file itself has no problem.
    EXPECT_EQ(document->SaveProblem(), "");

    // The folder gone, the next event is written and the problem is over.
    fs::remove(path + ".log.csv");
    engine.actPause.Execute();
    document->FlushLog();
    EXPECT_EQ(document->LogProblem(), "");
    ASSERT_EQ(told.size(), 3u);
    const std::vector<TShowLogEvent> events = Read().Events;
    ASSERT_EQ(events.size(), 1u);
    // The failed events were not written later: the new file holds only the Paused event.
    EXPECT_EQ(events[0].Event, ShowLogEvent::Paused);
}

TEST_F(ShowLogger, ClearLogKeepsTheOldLogUnderADatedName) {
    TShow show;
    show.Cues = {Cue("A", 60)};
    Open(show);
    Runner().actNext.Execute();
    document->FlushLog();
    const std::string first = Get(document->LogPath());

    EXPECT_EQ(document->ClearLog(), "");
    // The kept name is stamped with the wall time of the clear.
    const std::string kept = path + ".log.2026-12-13-190000.csv";
    EXPECT_EQ(Get(kept), first);
    engine.actRun.Execute();
    // In the same second again: the first kept log is not touched.
    EXPECT_EQ(document->ClearLog(), "");
    EXPECT_EQ(Get(kept), first);
    // A second clear in the same second adds "-2" so that it does not overwrite the first.
    const std::string keptAgain = path + ".log.2026-12-13-190000-2.csv";
    ASSERT_TRUE(fs::exists(keptAgain));

    const std::vector<TShowLogEvent> events = Read().Events;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Event, ShowLogEvent::LogStarted);
    // The fresh log begins with a LogStarted event that names the file just kept.
    EXPECT_EQ(events[0].Detail, "kept as gala.csv.log.2026-12-13-190000-2.csv");
    const std::vector<TShowLogEvent> keptEvents = ReadShowLog(Get(keptAgain)).Events;
    // The second kept log holds the LogStarted event from the first clear and the Run.
    ASSERT_EQ(keptEvents.size(), 2u);
    EXPECT_EQ(keptEvents[1].Event, ShowLogEvent::Run);

    document->Close();
    // With no show open, ClearLog returns an error text.
    EXPECT_NE(document->ClearLog(), "");
}

TEST_F(ShowLogger, NothingIsRecordedForAShowWithoutAFile) {
    document->New();
    document->Add(Cue("A", 60));
    Runner().actNext.Execute();
    engine.actRun.Execute();
    Seconds(3);
    EXPECT_EQ(document->LogPath(), "");
    document->FlushLog();
    // The folder is still empty: no log file was made.
    EXPECT_EQ(fs::directory_iterator(folder), fs::directory_iterator());
    // Saved, it has a log from then on.
    ASSERT_FALSE(document->SaveAs(path));
    engine.actPause.Execute();
    const std::vector<TShowLogEvent> events = Read().Events;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].Event, ShowLogEvent::ShowOpened);
    // Saving starts the log, with a ShowOpened event whose detail says the show was saved as a
    // file.
    EXPECT_EQ(events[1].Detail, "saved as");
    EXPECT_EQ(events[2].Event, ShowLogEvent::Paused);
}

// The report's CSV as a spreadsheet's CSV reader sees it.
TEST_F(ShowReportOfADay, ReportCsvReadsBackWithPythonsCsvModule) {
    RunTheShow();
    TShowReport report = document->Report();
    // A comma, quotes and a line break inside a title must all survive quoting.
    report.Cues[2].Title = "Q&A, \"live\"\nand more";
    const std::string csv = PathOf("report.csv");
    Put(csv, ReportCsv(report));
    // Python's csv module reads the file. newline="" keeps the quoted line break inside its field,
    // and utf-8-sig accepts a leading byte-order mark.
    const std::string command =
        "python3 -c 'import csv, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], newline=\"\", encoding=\"utf-8-sig\")))\n"
        "print(len(rows), sorted(set(len(r) for r in rows)))\n"
        "print(repr(rows[0][0]), repr(rows[3][1]), rows[1][2], rows[2][9], rows[3][7])' " +
        csv;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    // A non-zero status means Python failed; its output is shown.
    ASSERT_EQ(::pclose(pipe), 0) << out;
    // There are four rows of 11 fields each: a header and the three cues. The cells match the
    // figures above: cue 2's 750 and cue 4's -60.
    EXPECT_EQ(out, "4 [11]\n'Number' 'Q&A, \"live\"\\nand more' 19:00:00 750 -60\n");
}

} // namespace

// A count that stops at zero is seen there still running before it turns expired: that is its
// end, not overtime, in every mode that stops.
TEST_F(ShowLogger, ACountThatRunsOutOfTimeExpiresOnceAndIsNoOvertime) {
    // Both modes stop at their end. A 3-second cue run for 5 seconds must expire once, with no
    // overtime event.
    for (const CounterMode mode : {CounterMode::CountDownToZero, CounterMode::CountUpToStart}) {
        TShow show;
        show.Cues = {Cue("Short", 3, mode)};
        Open(show);
        Runner().actNext.Execute();
        engine.actRun.Execute();
        Seconds(5);
        document->FlushLog();
        // The events since this round's show was opened.
        std::vector<std::string> events;
        // The same show file is opened in each round, so the log grows. Clearing at each Show
        // Opened keeps only this round's events.
        for (const TShowLogEvent& e : ReadShowLog(Get(path + ".log.csv")).Events) {
            const std::string name(ShowLogEventName(e.Event));
            if (name == "Show Opened")
                events.clear();
            else if (e.Cue == 1)
                events.push_back(name + " " + e.Detail);
        }
        EXPECT_EQ(events, (std::vector<std::string>{"Cue Loaded ", "Run ", "Expired stopped"}))
            << static_cast<int>(mode);
    }
}
