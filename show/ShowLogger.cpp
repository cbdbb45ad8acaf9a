// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShowLogger.hpp"

#include "TimeLeft.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

namespace quorvane {

namespace {

std::string FileName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

TShowLogger::TShowLogger(TTimerEngine& engine, TShowRunner& runner, IWallClock& wallClock,
                         TShowRunner::TPoster poster)
    : m_engine(engine)
    , m_runner(runner)
    , m_wall(wallClock)
    , m_poster(std::move(poster))
    , m_self(std::make_shared<TShowLogger*>(this)) {
    m_cue = m_runner.Current();
    m_last = Take();
    m_writer = std::make_unique<TShowLogWriter>([poster = m_poster, self = m_self] {
        poster([self] {
            if (TShowLogger* logger = *self)
                logger->TakeWritten();
        });
    });

    // The engine's notices and commands may outlive the logger (the engine is ended after it):
    // each goes through the token, which is null once the logger is gone.
    m_engine.StateChanged.Watch([self = m_self] {
        if (TShowLogger* logger = *self) {
            // The Set Start of a load is followed at once by the runner's notice; anything from
            // the engine in between means it was not a load.
            if (logger->m_quiet == 0)
                logger->m_setStartDone = false;
            logger->Observe();
        }
    });
    m_runner.Changed.Watch([self = m_self] {
        if (TShowLogger* logger = *self)
            logger->OnRunnerChanged();
    });
    Wrap(m_engine.actAddMinute, &TShowLogger::AddMinute);
    Wrap(m_engine.actTakeMinute, &TShowLogger::TakeMinute);
    // Sending and clearing a message need not change anything the engine tells of.
    Wrap(m_engine.actMessageSend, &TShowLogger::ObserveAfter);
    Wrap(m_engine.actMessageClear, &TShowLogger::ObserveAfter);
    Wrap(m_engine.actSetStartTime, &TShowLogger::SetStart);
}

TShowLogger::~TShowLogger() {
    *m_self = nullptr;
    m_writer.reset();
}

void TShowLogger::Wrap(TCommand& command, void (TShowLogger::*around)(const THandler&)) {
    command.OnExecute = [handler = std::move(command.OnExecute), around, self = m_self] {
        const THandler& run = handler ? handler : THandler([] {});
        if (TShowLogger* logger = *self)
            (logger->*around)(run);
        else
            run();
    };
}

void TShowLogger::AddMinute(const THandler& handler) {
    Minute(handler, ShowLogEvent::MinuteAdded);
}

void TShowLogger::TakeMinute(const THandler& handler) {
    Minute(handler, ShowLogEvent::MinuteTaken);
}

void TShowLogger::ObserveAfter(const THandler& handler) {
    ++m_quiet;
    handler();
    --m_quiet;
    Observe();
}

void TShowLogger::SetStart(const THandler& handler) {
    handler();
    m_setStartDone = true;
    // A Set Start of the operator's is not followed by a load: the next turn forgets it.
    m_poster([self = m_self] {
        if (TShowLogger* logger = *self)
            logger->m_setStartDone = false;
    });
}

void TShowLogger::SetPath(std::string path) {
    m_path = std::move(path);
    m_cue = m_runner.Current();
    m_last = Take();
    m_overtime = false;
}

// ---- what the timer shows ---------------------------------------------------------------------

TShowLogger::TSnapshot TShowLogger::Take() const {
    TSnapshot now;
    now.State = m_engine.CurrentState();
    now.TimeLeft = TimeLeftOf(m_engine);
    now.Blackout = m_engine.Blackout();
    now.Message = m_engine.MessageShowing();
    now.MessageText = m_engine.MessageText();
    // The cue the log has loaded: while the runner loads another, this is still the old one.
    if (m_cue && *m_cue < m_runner.Actual().size())
        now.ActualEnd = m_runner.Actual()[*m_cue].End;
    return now;
}

void TShowLogger::Observe() {
    if (m_quiet > 0)
        return;
    TSnapshot now = Take();
    const TSnapshot was = std::exchange(m_last, now);
    // Only a count under way says where it stands: a paused one changes when a load types
    // the next cue's times into the editors.
    if (Counting(now.State))
        m_countLeft = now.TimeLeft;

    if (now.Blackout != was.Blackout)
        Log(now.Blackout ? ShowLogEvent::BlackoutOn : ShowLogEvent::BlackoutOff);
    if (now.Message && (!was.Message || now.MessageText != was.MessageText))
        Log(ShowLogEvent::MessageSent, now.MessageText);
    else if (!now.Message && was.Message)
        Log(ShowLogEvent::MessageCleared);

    if (now.State != was.State) {
        if (Counting(now.State) && was.State == CounterState::Paused) {
            Log(ShowLogEvent::Resumed);
        } else if (Counting(now.State) && !Counting(was.State)) {
            m_overtime = false;
            Log(ShowLogEvent::Run);
        } else if (now.State == CounterState::Paused && Counting(was.State)) {
            // The runner pauses a running count to load another cue, after ending its run.
            const bool loading = now.ActualEnd && now.ActualEnd != was.ActualEnd;
            if (!loading)
                Log(ShowLogEvent::Paused);
        } else if (now.State == CounterState::Expired) {
            if (m_overtime) {
                m_overtime = false;
                Log(ShowLogEvent::OvertimeEnded);
            } else {
                Log(ShowLogEvent::Expired, "stopped");
            }
        } else if (now.State == CounterState::Stopped && m_overtime) {
            // Set Start put a new count in place of one in overtime: where that one stood.
            m_overtime = false;
            Append(ShowLogEvent::OvertimeEnded, {}, m_countLeft);
        }
    }
    // The counting-on modes pass zero without a change of state. The others are seen at zero,
    // still running, before they turn expired: that is no overtime.
    const CounterMode mode = m_engine.CounterMode();
    const bool countsOn = mode == CounterMode::CountDownToMin || mode == CounterMode::CountUpToMax;
    if (countsOn && Counting(now.State) && !m_overtime && now.TimeLeft && *now.TimeLeft <= 0 &&
        was.TimeLeft && *was.TimeLeft > 0) {
        m_overtime = true;
        Log(ShowLogEvent::Expired, "overtime");
    }
}

void TShowLogger::OnRunnerChanged() {
    if (!std::exchange(m_setStartDone, false))
        return;
    m_cue = m_runner.Current();
    m_last = Take();
    if (m_overtime) {
        m_overtime = false;
        Append(ShowLogEvent::OvertimeEnded, {}, m_countLeft);
    }
    if (m_cue)
        Log(ShowLogEvent::CueLoaded);
}

void TShowLogger::ShowEdited() {
    m_cue = m_runner.Current();
}

void TShowLogger::Minute(const THandler& handler, ShowLogEvent event) {
    const auto before = TimeLeftOf(m_engine);
    ++m_quiet;
    handler();
    --m_quiet;
    // Stopped, the minute goes to the start time through Set Start; no cue is loaded by it.
    m_setStartDone = false;
    const auto after = TimeLeftOf(m_engine);
    m_countLeft = after;
    if (before && after && *after != *before) {
        const std::int64_t change = *after - *before;
        Log(event, (change > 0 ? "+" : "") + std::to_string(change));
    }
    Observe();
}

// ---- writing ----------------------------------------------------------------------------------

void TShowLogger::Log(ShowLogEvent event, std::string detail) {
    Append(event, std::move(detail), TimeLeftOf(m_engine));
}

void TShowLogger::Append(ShowLogEvent event, std::string detail,
                         std::optional<std::int64_t> timeLeft) {
    if (m_path.empty())
        return;
    TShowLogEvent line;
    line.Time = m_wall.Now();
    line.Event = event;
    const TShow& show = m_runner.Show();
    if (m_cue && *m_cue < show.Count()) {
        line.Cue = CueNumber(*m_cue);
        line.Title = show.Cues[*m_cue].Title;
    }
    line.TimeLeft = timeLeft;
    line.Detail = std::move(detail);
    m_writer->Append(m_path, ShowLogLine(line));
}

void TShowLogger::Wait() {
    m_writer->Wait();
    TakeWritten();
}

void TShowLogger::TakeWritten() {
    const TShowLogWriter::TResult result = m_writer->Latest();
    if (result.Ticket <= m_taken)
        return;
    m_taken = result.Ticket;
    std::string problem;
    if (result.Error)
        problem = "The show log \"" + result.Path + "\" cannot be written (" + *result.Error +
                  "): the timer runs on, but what happens is not recorded.";
    if (problem != m_problem) {
        m_problem = std::move(problem);
        Changed.Notify();
    }
}

std::string TShowLogger::Clear(const std::string& showPath) {
    if (m_path.empty())
        return "The show has no file yet, so it has no log: save it with Save Show As.";
    Wait();
    const std::string stamped = KeptLogPath(showPath, m_wall.Now());
    const std::string stem = stamped.substr(0, stamped.size() - 4);
    std::string kept = stamped;
    for (int suffix = 2;; ++suffix) {
        // Never over another file: a second Clear Log within the same second gets a suffix.
        if (::renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0)
            break;
        const int error = errno;
        if (error == ENOENT) {
            // No log yet: nothing to keep.
            kept.clear();
            break;
        }
        if (error != EEXIST || suffix > 1000)
            return "The show log \"" + m_path + "\" cannot be kept as \"" + kept +
                   "\": " + std::strerror(error);
        kept = stem + "-" + std::to_string(suffix) + ".csv";
    }
    Log(ShowLogEvent::LogStarted, kept.empty() ? std::string() : "kept as " + FileName(kept));
    return {};
}

} // namespace quorvane
