// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ShowLog.hpp"
#include "ShowRunner.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quorvane {

// Records what the timer does with a show in its log, whoever did it: the operator's keys and
// buttons, the remote, the runner's end actions. It watches the engine's StateChanged and tells
// the events apart by comparing what it saw last (state, time left, blackout, message); it
// watches the runner's Changed for a cue loaded; and it wraps the handlers of Add a Minute, Take
// a Minute, Send, Clear and Set Start, calling the handler that was there first, so that a minute
// is logged with the change it really made and nothing it causes (an expiry) comes before it.
//
// A cue is loaded when the runner tells of a change right after a Set Start has finished (its
// Load ends so); a Set Start of the operator's is followed by no such notice in the same turn of
// the event loop. The number of the loaded cue follows edits of the show through ShowEdited.
// A pause that the runner makes to load a cue over a running one is no pause of the operator's
// and is not recorded: the runner has ended the cue's run (its actual end appears) by then.
//
// Lines go to a TShowLogWriter's thread; the results come back through the poster, which may be
// called from any thread and must run the work on the UI thread. Make it after the engine and
// the runner and end it before them. UI thread only.
class TShowLogger {
public:
    TShowLogger(TTimerEngine& engine, TShowRunner& runner, IWallClock& wallClock,
                TShowRunner::TPoster poster);
    TShowLogger(const TShowLogger&) = delete;
    TShowLogger& operator=(const TShowLogger&) = delete;
    // Writes the lines still waiting.
    ~TShowLogger();

    // The log file; empty records nothing.
    void SetPath(std::string path);
    const std::string& Path() const { return m_path; }

    // Records `event` with the loaded cue, its title and the time left, now.
    void Log(ShowLogEvent event, std::string detail = {});
    // The show was edited: the loaded cue may have another number now.
    void ShowEdited();

    // Returns once every line so far is written or failed, with the result in Problem.
    void Wait();
    // Why the last line could not be written; empty after a line that was.
    const std::string& Problem() const { return m_problem; }
    // Problem changed.
    TNotifier Changed;

    // Keeps the log under a dated name beside it and starts a new one with "Log Started".
    // `showPath` names the kept file. Empty when done; otherwise why not.
    std::string Clear(const std::string& showPath);

    IWallClock& WallClock() { return m_wall; }

private:
    struct TSnapshot {
        CounterState State = CounterState::Stopped;
        std::optional<std::int64_t> TimeLeft;
        bool Blackout = false;
        bool Message = false;
        std::string MessageText;
        std::optional<std::int64_t> ActualEnd;
    };

    TSnapshot Take() const;
    void Observe();
    void OnRunnerChanged();
    using THandler = std::function<void()>;
    // The command's handler runs inside `around`; as it was once the logger is gone.
    void Wrap(TCommand& command, void (TShowLogger::*around)(const THandler&));
    void AddMinute(const THandler& handler);
    void TakeMinute(const THandler& handler);
    void ObserveAfter(const THandler& handler);
    void SetStart(const THandler& handler);
    void Minute(const THandler& handler, ShowLogEvent event);
    void Append(ShowLogEvent event, std::string detail, std::optional<std::int64_t> timeLeft);
    void TakeWritten();

    TTimerEngine& m_engine;
    TShowRunner& m_runner;
    IWallClock& m_wall;
    std::string m_path;
    // The loaded cue, as an index into the runner's show.
    std::optional<std::size_t> m_cue;
    TSnapshot m_last;
    // The count went past zero and goes on.
    bool m_overtime = false;
    // The time left when the count last moved.
    std::optional<std::int64_t> m_countLeft;
    // Inside a wrapped command: its own notices are looked at after it.
    int m_quiet = 0;
    // A Set Start has just finished; the runner's next notice in this turn is a load.
    bool m_setStartDone = false;
    std::uint64_t m_taken = 0;
    std::string m_problem;
    TShowRunner::TPoster m_poster;
    std::shared_ptr<TShowLogger*> m_self;
    std::unique_ptr<TShowLogWriter> m_writer;
};

} // namespace quorvane
