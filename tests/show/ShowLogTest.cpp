// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShowLog.hpp"

#include "TempFolderTest.hpp"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

using namespace quorvane;
using namespace quorvane::testing;

// Declared so that posix_spawn can hand the child this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Every event made here has the same wall time, so tests can compare whole events with ==. The
// defaults give cue 0, an empty title and detail, and no time left.
TShowLogEvent Event(ShowLogEvent kind, std::size_t cue = 0, std::string title = {},
                    std::optional<std::int64_t> left = std::nullopt, std::string detail = {}) {
    TShowLogEvent event;
    event.Time = {2026, 12, 13, 19, 3, 7};
    event.Event = kind;
    event.Cue = cue;
    event.Title = std::move(title);
    event.TimeLeft = left;
    event.Detail = std::move(detail);
    return event;
}

TEST(ShowLogLine, EveryEventReadsBackAsWritten) {
    // The samples cover commas, doubled quotes, leading and trailing spaces, non-ASCII text, and a
    // time left that is positive, zero, negative or absent.
    const std::vector<TShowLogEvent> events = {
        Event(ShowLogEvent::ProgramStarted),
        Event(ShowLogEvent::ShowOpened, 0, {}, std::nullopt, "gala.csv"),
        Event(ShowLogEvent::CueLoaded, 2, "Welcome, everyone", 300),
        Event(ShowLogEvent::Run, 2, "She said \"hi\"", 300),
        Event(ShowLogEvent::MinuteTaken, 12, "  padded  ", 0, "-45"),
        Event(ShowLogEvent::Expired, 3, "Q&A", -1, "overtime"),
        Event(ShowLogEvent::OvertimeEnded, 3, "Q&A", -356400),
        Event(ShowLogEvent::MessageSent, 3, "Ünïcödé ✓", 5, "Wrap up, please"),
        Event(ShowLogEvent::BlackoutOff, 0, {}, std::nullopt),
    };
    // A header line comes first, as in a real log file, and it must not be counted as skipped.
    std::string text = std::string(kShowLogHeader) + "\n";
    for (const TShowLogEvent& event : events)
        text += ShowLogLine(event);
    const TShowLogRead read = ReadShowLog(text);
    EXPECT_EQ(read.Events, events);
    EXPECT_EQ(read.Skipped, 0u);
    // This fixed line pins the format: time, event name, cue, a title quoted with its inner quotes
    // doubled, time left, and an empty detail after the last comma.
    EXPECT_EQ(ShowLogLine(events[3]), "2026-12-13 19:03:07,Run,2,\"She said \"\"hi\"\"\",300,\n");
}

TEST(ShowLogLine, LineBreaksInAFieldKeepTheEventOnOneLine) {
    const std::string line =
        ShowLogLine(Event(ShowLogEvent::MessageSent, 1, "A", 10, "Two\nlines\r\nand\rthree"));
    // The only line end is the last character, so the CR LF, the LF and the lone CR in the detail
    // were all replaced. The read-back shows that each one became a single space.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    const TShowLogRead read = ReadShowLog(line);
    ASSERT_EQ(read.Events.size(), 1u);
    EXPECT_EQ(read.Events[0].Detail, "Two lines and three");
}

TEST(ReadShowLog, SkipsWhatIsNoEventAndCountsIt) {
    // Every row ends in or contains this good line. Any event a row yields must equal it, so a bad
    // line never adds a half-read event.
    const std::string good = ShowLogLine(Event(ShowLogEvent::Paused, 1, "A", 42));
    struct Row {
        const char* name;
        std::string text;
        std::size_t events;
        std::size_t skipped;
    };
    // Each row gives the text, how many events it must yield and how many lines it must count as
    // skipped. A cut last line counts as skipped. A header, blank lines, CR LF ends and a leading
    // byte-order mark count as nothing.
    const Row rows[] = {
        {"a last line without its line end", good + good.substr(0, 25), 1, 1},
        {"a last line cut inside a quoted title", good + "2026-12-13 19:03:07,Run,2,\"Welcome, ev",
         1, 1},
        {"too few fields", good + "2026-12-13 19:03:07,Run,2,A,3\n" + good, 2, 1},
        {"too many fields", "2026-12-13 19:03:07,Run,2,A,3,,x\n" + good, 1, 1},
        {"an unknown event", "2026-12-13 19:03:07,Jumped,2,A,3,\n" + good, 1, 1},
        {"a time that is no time", "2026-02-30 19:03:07,Run,2,A,3,\n" + good, 1, 1},
        {"a time left that is no number", "2026-12-13 19:03:07,Run,2,A,3s,\n" + good, 1, 1},
        {"a stray quote", "2026-12-13 19:03:07,Run,2,A\"B,3,\n" + good, 1, 1},
        {"header, empty lines and CR LF are no loss",
         std::string(kShowLogHeader) + "\r\n\r\n" + good.substr(0, good.size() - 1) + "\r\n", 1, 0},
        {"a byte-order mark before the header",
         "\xEF\xBB\xBF" + std::string(kShowLogHeader) + "\n" + good, 1, 0},
        {"nothing", "", 0, 0},
    };
    for (const Row& row : rows) {
        // Puts the row's name into any failure message from this pass.
        SCOPED_TRACE(row.name);
        const TShowLogRead read = ReadShowLog(row.text);
        EXPECT_EQ(read.Events.size(), row.events);
        EXPECT_EQ(read.Skipped, row.skipped);
        for (const TShowLogEvent& event : read.Events)
            EXPECT_EQ(event, Event(ShowLogEvent::Paused, 1, "A", 42));
    }
}

TEST(WallTime, DatesRollOverMonthsYearsAndLeapDays) {
    struct Row {
        TWallTime from;
        int days;
        TWallTime to;
    };
    // These rows cross a year end both ways and a leap day, and test the century rule. 2100 is no
    // leap year, so a day before the first of March is the 28th. 2000 is divisible by 400, so it
    // gets the 29th.
    const Row rows[] = {
        {{2026, 12, 31, 23, 59, 59}, 1, {2027, 1, 1, 23, 59, 59}},
        {{2027, 1, 1, 1, 0, 0}, -1, {2026, 12, 31, 1, 0, 0}},
        {{2028, 2, 28, 0, 0, 0}, 1, {2028, 2, 29, 0, 0, 0}},
        {{2100, 3, 1, 0, 0, 0}, -1, {2100, 2, 28, 0, 0, 0}},
        {{2000, 3, 1, 0, 0, 0}, -1, {2000, 2, 29, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(AddDays(row.from, row.days), row.to) << WallTimeText(row.from);
        // Each target also makes a round trip through its text form.
        EXPECT_EQ(ParseWallTime(WallTimeText(row.to)), row.to);
    }
    // A kept log's name is the show path, then ".log.", the date and the time as hhmmss with no
    // separators, then ".csv".
    EXPECT_EQ(KeptLogPath("/shows/gala.csv", {2026, 12, 13, 14, 3, 7}),
              "/shows/gala.csv.log.2026-12-13-140307.csv");
}

class ShowLogFile : public TempFolderTest {
protected:
    std::string log;
    void SetUp() override {
        TempFolderTest::SetUp();
        // SetUp only names the file; the tests decide whether it exists.
        log = PathOf("show.csv.log.csv");
    }
};

TEST_F(ShowLogFile, WriterAppendsInOrderAfterTheHeader) {
    std::vector<TShowLogEvent> events;
    {
        // The writer goes out of scope before the file is read, so all of its work is finished by
        // then.
        TShowLogWriter writer;
        for (std::size_t number = 1; number <= 200; ++number) {
            events.push_back(Event(ShowLogEvent::MinuteAdded, number, "Cue", 60, "+60"));
            writer.Append(log, ShowLogLine(events.back()));
        }
        // Wait comes before Latest, so Latest reflects the 200th append: each Append returns a
        // ticket, and the last one is 200.
        writer.Wait();
        const auto latest = writer.Latest();
        EXPECT_EQ(latest.Ticket, 200u);
        EXPECT_FALSE(latest.Error);
    }
    const std::string text = Get(log);
    // The file did not exist, so the writer put the header in front of the first line.
    EXPECT_EQ(text.substr(0, text.find('\n')), kShowLogHeader);
    const TShowLogRead read = ReadShowLog(text);
    EXPECT_EQ(read.Events, events);
    EXPECT_EQ(read.Skipped, 0u);
}

// Lines given while one is being written wait behind it, and none takes another's place as a
// newer save of the show file would: the log keeps every event.
TEST_F(ShowLogFile, LinesWaitingBehindOneUnderWayAreEachWrittenInOrder) {
    // This state is shared between the test thread and the writer's callback, which runs on the
    // writer's own thread.
    std::mutex mutex;
    std::condition_variable wake;
    bool held = true;
    std::size_t calls = 0;
    std::vector<TShowLogEvent> events;
    {
        // The callback holds the thread after its first line, so the others pile up behind it.
        TShowLogWriter writer([&] {
            std::unique_lock lock(mutex);
            ++calls;
            wake.notify_all();
            // The callback blocks until the test clears held, so each line after the first waits
            // in the writer's queue.
            wake.wait(lock, [&] { return !held; });
        });
        // Records the event and returns the ticket Append gives it.
        const auto append = [&](TShowLogEvent event) {
            events.push_back(std::move(event));
            return writer.Append(log, ShowLogLine(events.back()));
        };
        append(Event(ShowLogEvent::Run, 1, "A", 300));
        {
            std::unique_lock lock(mutex);
            // Waiting for the first call makes sure line one is under way before the other three
            // are given.
            wake.wait(lock, [&] { return calls >= 1; });
        }
        append(Event(ShowLogEvent::MinuteAdded, 1, "A", 360, "+60"));
        append(Event(ShowLogEvent::MinuteAdded, 1, "A", 420, "+60"));
        const std::uint64_t last = append(Event(ShowLogEvent::Paused, 1, "A", 419));
        {
            std::lock_guard lock(mutex);
            held = false;
            wake.notify_all();
        }
        writer.Wait();
        // The last line's ticket is the latest, so no line was dropped in favour of a newer one.
        EXPECT_EQ(writer.Latest().Ticket, last);
        EXPECT_FALSE(writer.Latest().Error);
    }
    // Four lines gave four calls: each line was written by itself, none was merged and none was
    // replaced.
    EXPECT_EQ(calls, 4u);
    const TShowLogRead read = ReadShowLog(Get(log));
    EXPECT_EQ(read.Events, events);
    EXPECT_EQ(read.Skipped, 0u);
}

TEST_F(ShowLogFile, AnEventAfterACutLineStartsALineOfItsOwn) {
    const TShowLogEvent before = Event(ShowLogEvent::Run, 1, "A", 10);
    const TShowLogEvent after = Event(ShowLogEvent::ProgramStarted);
    const std::string whole =
        ShowLogLine(Event(ShowLogEvent::MessageSent, 2, "B, \"quoted\"", 5, "Please wrap up"));
    // What a kill inside a write leaves: a piece that is no event, or a piece that would read as
    // a shorter one (cut in its last field, or just before its line end) if a line end followed.
    const struct {
        const char* name;
        std::string piece;
    } cuts[] = {
        {"in the event's name", "2026-12-13 19:03:08,Paus"},
        {"inside a quoted title", whole.substr(0, whole.find("quoted"))},
        {"in the last field", whole.substr(0, whole.size() - 6)},
        {"just before the line end", whole.substr(0, whole.size() - 1)},
        {"after a separator", whole.substr(0, whole.rfind(',') + 1)},
    };
    // Each cut starts from a fresh log holding one whole line, then the piece without a line end,
    // then one more appended event.
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.name);
        fs::remove(log);
        ASSERT_FALSE(AppendLogLine(log, ShowLogLine(before)));
        // Put rewrites the file with the piece on the end, which is what a kill during a write
        // leaves behind.
        Put(log, Get(log) + cut.piece);
        ASSERT_FALSE(AppendLogLine(log, ShowLogLine(after)));
        const TShowLogRead read = ReadShowLog(Get(log));
        // The new event is on a line of its own, and the piece counts as one skipped line. This
        // holds even for the pieces that would parse as an event if only a line end followed them.
        EXPECT_EQ(read.Events, (std::vector{before, after}));
        EXPECT_EQ(read.Skipped, 1u);
    }
}

TEST_F(ShowLogFile, AFolderThatIsGoneOrAFolderInTheFilesPlaceIsAnError) {
    // A folder with the log's name stands where the file would be, so opening it as a file fails.
    fs::create_directory(log);
    TShowLogWriter writer;
    writer.Append(log, ShowLogLine(Event(ShowLogEvent::Run)));
    writer.Append(PathOf("gone/show.csv.log.csv"), ShowLogLine(Event(ShowLogEvent::Run)));
    writer.Wait();
    // Both appends failed, and Latest reports the error with the second one's ticket.
    EXPECT_TRUE(writer.Latest().Error);
    EXPECT_EQ(writer.Latest().Ticket, 2u);
    // AppendLogLine returns no value on success and an error text on failure.
    EXPECT_FALSE(AppendLogLine(PathOf("fine.csv"), ShowLogLine(Event(ShowLogEvent::Run))));
    EXPECT_TRUE(AppendLogLine(log, ShowLogLine(Event(ShowLogEvent::Run))));
}

// A real process appending as the writer does, killed at a moment it does not know: every
// event it finished is there in order, and at most the one it was writing is lost.
TEST_F(ShowLogFile, AKilledWriterLosesAtMostTheLineItWasWriting) {
    // Each round waits for a larger file before the kill: 40000 bytes plus 7000 per round, so
    // round 4 waits for 68000. The kill therefore falls at a different point in the stream each
    // time.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        fs::remove(log);
        pid_t child = 0;
        // The appender program's path comes from the SHOW_LOG_APPENDER macro.
        std::string program = SHOW_LOG_APPENDER;
        char* argv[] = {program.data(), log.data(), nullptr};
        ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
        // Until it has written a while; then a kill at a moment that varies with each round.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const auto written = [&] {
            std::error_code error;
            // This uses the error_code overload, so a file the child has not yet created reads as
            // "not written" instead of throwing.
            const auto size = fs::file_size(log, error);
            return !error && size >= 40000u + 7000u * static_cast<unsigned>(round);
        };
        // There is a 20-second cap. If the size is never reached, the kill still happens and the
        // event-count check below fails.
        while (!written() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // SIGKILL cannot be caught, so the child does no clean-up and its last write may be cut
        // anywhere.
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // This confirms that the child died from the signal, not from its own error exit.
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string text = Get(log);
        const TShowLogRead read = ReadShowLog(text);
        // Even the smallest threshold is well above five lines of over 4000 bytes each.
        ASSERT_GE(read.Events.size(), 5u);
        for (std::size_t i = 0; i < read.Events.size(); ++i) {
            // Cue numbers running from 1 with no gap show that no finished line was lost or
            // reordered.
            ASSERT_EQ(read.Events[i].Cue, i + 1);
            ASSERT_EQ(read.Events[i].Title, "Cue " + std::to_string(i + 1) + ", \"quoted\"");
            ASSERT_EQ(read.Events[i].Detail.size(), 4000u);
        }
        // A file ending in a line end means the kill fell between writes, so nothing is skipped.
        // Otherwise exactly the cut line is skipped.
        const bool whole = text.back() == '\n';
        EXPECT_EQ(read.Skipped, whole ? 0u : 1u);

        // The program started again goes on below, and the cut line stays alone.
        const TShowLogEvent next = Event(ShowLogEvent::ProgramStarted);
        // This is the program starting again. Its event must be read as one more event, and the
        // skipped count must stay the same, so the cut piece did not swallow it.
        ASSERT_FALSE(AppendLogLine(log, ShowLogLine(next)));
        const TShowLogRead again = ReadShowLog(Get(log));
        EXPECT_EQ(again.Events.size(), read.Events.size() + 1);
        EXPECT_EQ(again.Events.back(), next);
        EXPECT_EQ(again.Skipped, read.Skipped);
    }
}

} // namespace
