// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The show log: what really happened while a show was open, one event a line in a CSV file
// beside the show file, "<show file>.log.csv".
//
//   Time,Event,Cue,Title,Time Left,Detail
//   2026-12-13 19:03:07,Run,2,"Welcome, everyone",300,
//
// Time is the local wall-clock time to the second. Event is one of the names below. Cue is the
// number the operator sees (from 1), 0 while no cue is loaded; Title is that cue's title. Time
// Left is in whole seconds, negative in overtime, empty while the timer shows the time of day.
// Detail depends on the event (see TShowLogEvent). Fields are quoted as RFC 4180 says; a line
// break inside a field (a message over two lines) is written as a space, so that every event is
// exactly one line and a line cut short by a kill can be told from a whole one. Lines end in LF.

#include "WriterThread.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane {

// A local date and time to the second, as the wall clock shows it.
struct TWallTime {
    int Year = 1970;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;

    int SecondOfDay() const { return Hour * 3600 + Minute * 60 + Second; }
    auto operator<=>(const TWallTime&) const = default;
};

// The local date and time; the engine's clock knows only the time of day.
class IWallClock {
public:
    virtual ~IWallClock() = default;
    virtual TWallTime Now() const = 0;
};

// The system's clock in the local time zone.
class TSystemWallClock : public IWallClock {
public:
    TWallTime Now() const override;
};

// "2026-12-13 14:03:07".
std::string WallTimeText(const TWallTime& time);
// "2026-12-13".
std::string DateText(const TWallTime& time);
// Reads WallTimeText's form, and only that; none for anything else or a date that does not exist.
std::optional<TWallTime> ParseWallTime(std::string_view text);
// The date `days` days from the given one (negative: back).
TWallTime AddDays(TWallTime date, int days);

enum class ShowLogEvent {
    // Detail: the show file's name.
    ProgramStarted,
    ProgramEnded,
    // Detail: the show file's name, or "saved as" when the show came to this file by Save As.
    ShowOpened,
    ShowClosed,
    // The first event of a log started by Clear Log. Detail: where the old log was kept.
    LogStarted,
    // The cue was loaded into the timer; Time Left is its length.
    CueLoaded,
    // The count started from a stopped or expired timer.
    Run,
    Paused,
    // The count went on after a pause.
    Resumed,
    // Detail: the change of the time left in seconds, "+60"; less when the count's limits cut it.
    MinuteAdded,
    // Detail: the change, "-60", or less negative when the count's end cut it.
    MinuteTaken,
    // The time left reached zero. Detail "stopped" when the count stopped there, "overtime" when
    // it counts on past zero (the two counting-on modes).
    Expired,
    // A count that had gone past zero stopped: it reached its limit, Set Start reset it, or a cue
    // was loaded. Time Left is where it stood, negative.
    OvertimeEnded,
    // Detail: the message's text.
    MessageSent,
    MessageCleared,
    BlackoutOn,
    BlackoutOff,
};

// "Program Started", "Minute Added", ...: the Event column.
std::string_view ShowLogEventName(ShowLogEvent event);
std::optional<ShowLogEvent> ShowLogEventOfName(std::string_view name);

inline constexpr const char* kShowLogHeader = "Time,Event,Cue,Title,Time Left,Detail";

struct TShowLogEvent {
    TWallTime Time;
    ShowLogEvent Event = ShowLogEvent::ProgramStarted;
    std::size_t Cue = 0;
    std::string Title;
    std::optional<std::int64_t> TimeLeft;
    std::string Detail;

    bool operator==(const TShowLogEvent&) const = default;
};

// The event's line, with its LF.
std::string ShowLogLine(const TShowLogEvent& event);

struct TShowLogRead {
    std::vector<TShowLogEvent> Events;
    // Lines that were not events: a last line without its line end (cut by a kill or a power
    // cut), a line with the wrong number of fields, an unknown event or a time that is no time.
    // Header lines and empty lines are not counted.
    std::size_t Skipped = 0;
};

TShowLogRead ReadShowLog(std::string_view text);

// Where Clear Log keeps the old log: "<show file>.log.2026-12-13-140307.csv".
std::string KeptLogPath(const std::string& showPath, const TWallTime& time);

// Appends lines to log files on a thread of its own, in the order they were given: each one is
// written with one write() and put on the disk with fdatasync before the next, so that a kill or
// a power cut loses at most the line being written. A file is made with the header first; a file
// whose last line was cut short gets a line end before the next event, so that the cut line
// stays alone and the reader skips only it. The file is opened for each line, so a log renamed
// (Clear Log) or a folder removed is seen at the next line.
//
// After each line `written` is called on the writer thread; Latest() then tells how it went. A
// line that could not be written is dropped. Append, Wait and the destructor are for one thread.
class TShowLogWriter {
public:
    // Ticket counts the lines asked for, from 1; 0 before the first has been written.
    using TResult = TWriterThread::TResult;

    explicit TShowLogWriter(std::function<void()> written = {});

    // Hands the line over and returns at once.
    std::uint64_t Append(std::string path, std::string line) {
        return m_thread.Put(std::move(path), std::move(line));
    }
    // Returns once every line given so far is written (or failed) and its `written` returned.
    void Wait() { m_thread.Wait(); }
    TResult Latest() const { return m_thread.Latest(); }

private:
    // Its destructor writes what waits, then ends the thread.
    TWriterThread m_thread;
};

// Appends `line` to the log at `path` as the writer does, on the calling thread: made with the
// header, a cut last line ended first, then written and put on the disk. The error's words, or
// none when it is on the disk.
std::optional<std::string> AppendLogLine(const std::string& path, std::string_view line);

} // namespace quorvane
