// SPDX-License-Identifier: GPL-3.0-or-later

// The show log as the program writes it: the document with its logger on a real file, the
// engine and the runner on virtual time, and a wall clock that follows the engine's clock.

#include "ShowDocument.hpp"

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
#include <vector>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

namespace fs = std::filesystem;

constexpr int k19h = 19 * 3600;

// The date of the show, and the engine's clock for the time of day.
struct FakeWallClock : IWallClock {
    explicit FakeWallClock(const FakeClock& clock)
        : m_clock(clock) {}
    TWallTime date{2026, 12, 13};
    TWallTime Now() const override {
        const int second = m_clock.SecondOfDay();
        return {date.Year, date.Month, date.Day, second / 3600, second / 60 % 60, second % 60};
    }

private:
    const FakeClock& m_clock;
};

// Posted work waits until the test runs it, as in the event loop; the log's thread posts too.
class PostQueue {
public:
    TShowRunner::TPoster Poster() {
        return [this](std::function<void()> work) {
            std::lock_guard lock(m_mutex);
            m_work.push_back(std::move(work));
        };
    }
    void Run() {
        for (;;) {
            std::function<void()> work;
            {
                std::lock_guard lock(m_mutex);
                if (m_work.empty())
                    return;
                work = std::move(m_work.front());
                m_work.pop_front();
            }
            work();
        }
    }

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_work;
};

TCue Cue(std::string title, std::int32_t duration, CounterMode mode = CounterMode::CountDownToZero) {
    TCue cue;
    cue.Title = std::move(title);
    cue.Duration = duration;
    cue.Mode = mode;
    return cue;
}

// The operator's view of the log: what a line says, with the time as the clock showed it.
struct Line {
    std::string time;
    std::string event;
    std::size_t cue;
    std::string title;
    std::optional<std::int64_t> left;
    std::string detail;
    bool operator==(const Line&) const = default;
};

void PrintTo(const Line& line, std::ostream* out) {
    *out << line.time << " " << line.event << " " << line.cue << " " << line.title << " "
         << (line.left ? std::to_string(*line.left) : "-") << " " << line.detail;
}

class ShowLogger : public TempFolderTest, protected EngineWorld {
protected:
    PostQueue posted;
    FakeWallClock wall{clock};
    std::unique_ptr<TShowDocument> document;
    std::string path;

    void SetUp() override {
        TempFolderTest::SetUp();
        clock.second = k19h;
        path = PathOf("gala.csv");
        document = Make();
    }
    void TearDown() override {
        document.reset();
        posted.Run();
        TempFolderTest::TearDown();
    }
    std::unique_ptr<TShowDocument> Make() {
        return std::make_unique<TShowDocument>(engine, clock, posted.Poster(), &wall);
    }
    void Open(const TShow& show) {
        Put(path, WriteShowCsv(show));
        ASSERT_FALSE(document->Open(path));
    }
    // Seconds of the wall clock and of the engine's tick, each followed by the event loop.
    void Seconds(int n) {
        for (int i = 0; i < n; ++i) {
            clock.second = (clock.second + 1) % 86400;
            timers.Advance(1000);
            posted.Run();
        }
    }
    TShowLogRead Read() {
        document->FlushLog();
        return ReadShowLog(Get(document->LogPath()));
    }
    std::vector<Line> Lines() {
        std::vector<Line> lines;
        for (const TShowLogEvent& e : Read().Events)
            lines.push_back({WallTimeText(e.Time).substr(11), std::string(ShowLogEventName(e.Event)),
                             e.Cue, e.Title, e.TimeLeft, e.Detail});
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
    Runner().actNext.Execute();
    document->Close();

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
    for (const TShowLogEvent& e : ReadShowLog(Get(path + ".log.csv")).Events)
        lines.push_back({WallTimeText(e.Time).substr(11), std::string(ShowLogEventName(e.Event)),
                         e.Cue, e.Title, e.TimeLeft, e.Detail});
    EXPECT_EQ(lines, expected);
}
} // namespace
