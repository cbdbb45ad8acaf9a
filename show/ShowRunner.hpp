// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ControlModel.hpp"
#include "CounterEngine.hpp"
#include "EngineInterfaces.hpp"
#include "ShowSchedule.hpp"
#include "TShow.hpp"
#include "TimerEngine.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quorvane {

// When a cue really started and ended, on the schedule's scale: seconds since the midnight of
// the show's day, more than a day once the show has run past midnight.
struct TActualTimes {
    std::optional<std::int64_t> Start;
    std::optional<std::int64_t> End;

    bool operator==(const TActualTimes&) const = default;
};

// Runs a show on the timing engine the way the operator would: a cue is loaded by typing its
// times into the time editors, choosing its mode and pressing Set Start, and it runs by Run.
// Nothing is set behind the engine's back, so its rules (enabled commands, sounds, colours)
// hold for a show as they do by hand.
//
// The show's day begins when the show is given to the runner. The clock only tells the time of
// day, so the runner follows the days itself: it reads the clock at least once a second while a
// cue runs, and a jump of more than twelve hours back is midnight passed (forward: a clock set
// back across midnight); a smaller jump is a clock change and stands as it is.
//
// The runner watches the engine from its construction on and cannot stop: make it after the
// engine and end it with the engine, and keep it while posted work may still run.
//
// UI thread only. What the runner does in answer to the engine (the end actions, putting an
// Ends At cue right) goes through the poster, so that no command runs inside the engine's own
// command or tick.
class TShowRunner {
public:
    using TPoster = std::function<void(std::function<void()>)>;

    TShowRunner(TTimerEngine& engine, IClock& clock, TPoster poster);
    TShowRunner(const TShowRunner&) = delete;
    TShowRunner& operator=(const TShowRunner&) = delete;

    // The previous and the next cue that is not skipped; Run Next loads the next one and runs it.
    // Their keys are the page keys a presenter's clicker sends, with Ctrl, so that a clicker
    // meant for the slides never moves the show.
    TCommand actPrevious{"Previous Cue", "Ctrl+PgUp", false},
        actNext{"Next Cue", "Ctrl+PgDown", false},
        actRunNext{"Run Next Cue", "Ctrl+Shift+PgDown", false};

    // Tells observers that the current or next cue, the actual times or the offset may have
    // changed; an observer compares what it reads.
    TNotifier Changed;

    // A new show: nothing loaded, no actual times, and its day begins now.
    void SetShow(TShow show);
    const TShow& Show() const { return m_show; }
    // One entry per cue of the show.
    const std::vector<TActualTimes>& Actual() const { return m_actual; }
    // Grows whenever the show or the actual times may have changed: a new show, an edit, an
    // actual start or end. The offset and the cue loaded move it not. A reader that keeps
    // something made of the cues and their times rebuilds it only when this differs.
    std::uint64_t Revision() const { return m_revision; }

    // Edits of the show; the current cue and the actual times move with their cues. Deleting the
    // current cue leaves nothing loaded, though the timer keeps what it has. False, and nothing
    // changed, for an index that names no cue.
    std::size_t Add(TCue cue);
    bool Insert(std::size_t index, TCue cue);
    bool Duplicate(std::size_t index);
    bool Delete(std::size_t index);
    bool Move(std::size_t from, std::size_t to);
    bool Replace(std::size_t index, TCue cue);

    // Loads the cue into the timer, stopped. A running count is paused first, as the operator
    // must before Set Start is enabled. A skipped cue can be loaded by choice. False for an
    // index that names no cue.
    bool Load(std::size_t index);

    std::optional<std::size_t> Current() const { return m_current; }
    // The cue Next loads: the first one not skipped after the current cue, or where the show
    // begins while nothing is loaded.
    std::optional<std::size_t> NextIndex() const;

    // How far the show runs behind (positive) or ahead of (negative) its schedule, going by the
    // current cue; none without a schedule for it.
    std::optional<std::int64_t> Offset();

    // The time now on the schedule's scale.
    std::int64_t Now();

private:
    void UpdateCommands();
    void OnEngineChanged();
    void RunEndAction(std::uint64_t load);
    void FollowWallClock();
    void EndRun();
    void ShowEdited();
    std::int64_t ShowTime(int secondOfDay);

    TTimerEngine& m_engine;
    IClock& m_clock;
    TPoster m_poster;

    TShow m_show;
    std::vector<std::optional<TCueSlot>> m_schedule;
    std::vector<TActualTimes> m_actual;
    std::uint64_t m_revision = 0;
    std::optional<std::size_t> m_current;
    // Counts the loads, so that a posted end action for a cue that is gone by then does nothing.
    std::uint64_t m_loads = 0;
    // The cue loaded has not run yet: its next Run is its actual start.
    bool m_startPending = false;
    // The current cue's run has started and has not ended.
    bool m_running = false;
    // For an Ends At cue, the end on the schedule's scale.
    std::optional<std::int64_t> m_endsAt;
    bool m_correctionPosted = false;
    CounterState m_lastState = CounterState::Stopped;
    std::optional<std::int64_t> m_lastOffset;

    std::int64_t m_day = 0;
    std::optional<int> m_lastSecond;
};

} // namespace quorvane
