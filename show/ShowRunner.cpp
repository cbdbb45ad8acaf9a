// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShowRunner.hpp"

#include "TimeLeft.hpp"

#include "TimeSplit.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace quorvane {

namespace {

constexpr int kDay = 86400;
constexpr int kHalfDay = kDay / 2;

// Written as the operator types a time: each editor's change recalculates the engine's value.
void Type(std::int32_t seconds, TSpinEdit& h, TSpinEdit& m, TSpinEdit& s) {
    const TTimeSplit time = SplitSeconds(seconds);
    h.SetValue(time.Hours);
    m.SetValue(time.Minutes);
    s.SetValue(time.Seconds);
}

} // namespace

TShowRunner::TShowRunner(TTimerEngine& engine, IClock& clock, TPoster poster)
    : m_engine(engine)
    , m_clock(clock)
    , m_poster(std::move(poster))
    , m_lastState(engine.CurrentState()) {
    actPrevious.SetHint("Load the previous cue");
    actNext.SetHint("Load the next cue");
    actRunNext.SetHint("Load the next cue and run it");
    actPrevious.OnExecute = [this] {
        if (m_current)
            if (const auto previous = m_show.Previous(*m_current))
                Load(*previous);
    };
    actNext.OnExecute = [this] {
        if (const auto next = NextIndex())
            Load(*next);
    };
    actRunNext.OnExecute = [this] {
        if (const auto next = NextIndex()) {
            Load(*next);
            m_engine.actRun.Execute();
        }
    };
    m_engine.StateChanged.Watch([this] { OnEngineChanged(); });
}

// ---- the show ---------------------------------------------------------------------------------

void TShowRunner::SetShow(TShow show) {
    m_show = std::move(show);
    m_actual.assign(m_show.Count(), {});
    m_current.reset();
    ++m_loads;
    m_startPending = false;
    m_running = false;
    m_endsAt.reset();
    m_day = 0;
    m_lastSecond.reset();
    ShowEdited();
}

void TShowRunner::ShowEdited() {
    ++m_revision;
    m_schedule = ScheduleOf(m_show);
    UpdateCommands();
    m_lastOffset = Offset();
    Changed.Notify();
}

std::size_t TShowRunner::Add(TCue cue) {
    const std::size_t index = m_show.Add(std::move(cue));
    m_actual.emplace_back();
    ShowEdited();
    return index;
}

bool TShowRunner::Insert(std::size_t index, TCue cue) {
    if (!m_show.Insert(index, std::move(cue)))
        return false;
    m_actual.insert(m_actual.begin() + static_cast<std::ptrdiff_t>(index), TActualTimes{});
    if (m_current && *m_current >= index)
        ++*m_current;
    ShowEdited();
    return true;
}

bool TShowRunner::Duplicate(std::size_t index) {
    if (!m_show.Duplicate(index))
        return false;
    // The copy has not run.
    m_actual.insert(m_actual.begin() + static_cast<std::ptrdiff_t>(index + 1), TActualTimes{});
    if (m_current && *m_current > index)
        ++*m_current;
    ShowEdited();
    return true;
}

bool TShowRunner::Delete(std::size_t index) {
    if (!m_show.Delete(index))
        return false;
    m_actual.erase(m_actual.begin() + static_cast<std::ptrdiff_t>(index));
    if (m_current && *m_current == index) {
        m_current.reset();
        // An end action posted for the deleted cue must not run.
        ++m_loads;
        m_startPending = false;
        m_running = false;
        m_endsAt.reset();
    } else if (m_current && *m_current > index) {
        --*m_current;
    }
    ShowEdited();
    return true;
}

bool TShowRunner::Move(std::size_t from, std::size_t to) {
    if (!m_show.Move(from, to))
        return false;
    const auto at = [this](std::size_t i) {
        return m_actual.begin() + static_cast<std::ptrdiff_t>(i);
    };
    if (from < to)
        std::rotate(at(from), at(from + 1), at(to + 1));
    else
        std::rotate(at(to), at(from), at(from + 1));
    if (m_current) {
        std::size_t& c = *m_current;
        if (c == from)
            c = to;
        else if (from < to && c > from && c <= to)
            --c;
        else if (to < from && c >= to && c < from)
            ++c;
    }
    ShowEdited();
    return true;
}

bool TShowRunner::Replace(std::size_t index, TCue cue) {
    if (index >= m_show.Count())
        return false;
    // A loaded cue keeps the times it was loaded with until it is loaded again.
    m_show.Cues[index] = std::move(cue);
    ShowEdited();
    return true;
}

// ---- loading ----------------------------------------------------------------------------------

bool TShowRunner::Load(std::size_t index) {
    if (index >= m_show.Count())
        return false;
    EndRun();
    const TCue& cue = m_show.Cues[index];
    const int second = m_clock.SecondOfDay();
    const std::int64_t now = ShowTime(second);
    std::int32_t duration = cue.Duration;
    m_endsAt.reset();
    if (cue.EndsAt) {
        // The next time the clock shows it, within a day; now itself is no time left.
        duration = ((*cue.EndsAt - second) % kDay + kDay) % kDay;
        m_endsAt = now + duration;
    }
    m_current = index;
    ++m_loads;
    m_startPending = true;
    m_running = false;

    auto& e = m_engine;
    auto& c = e.Controls;
    // Set Start is disabled only while the count goes on (Running, Warning), where Pause is
    // enabled. Pause stops the timing sound as the operator's Pause does and rings nothing;
    // Jump, the other way to stop, would expire the count and ring the end sound (and run the
    // end action) for a cue that did not end.
    if (!e.actSetStartTime.Enabled())
        e.actPause.Execute();
    const int mode = static_cast<int>(cue.Mode);
    if (c.edCounterMode.ItemIndex() != mode)
        c.edCounterMode.Choose(mode);
    Type(duration, c.EdStartHours, c.EdStartMinutes, c.EdStartSeconds);
    if (cue.Warning)
        Type(*cue.Warning, c.EdWarnHours, c.EdWarnMinutes, c.EdWarnSeconds);
    // Without a warning the editors keep what the operator typed last, switched off.
    if (c.btWarnActive.Checked() != cue.Warning.has_value())
        c.btWarnActive.Click();
    e.actSetStartTime.Execute();

    m_lastState = e.CurrentState();
    UpdateCommands();
    m_lastOffset = Offset();
    Changed.Notify();
    return true;
}

std::optional<std::size_t> TShowRunner::NextIndex() const {
    return m_current ? m_show.Next(*m_current) : m_show.First();
}

void TShowRunner::UpdateCommands() {
    actPrevious.SetEnabled(m_current && m_show.Previous(*m_current));
    const bool next = NextIndex().has_value();
    actNext.SetEnabled(next);
    actRunNext.SetEnabled(next);
}

void TShowRunner::EndRun() {
    if (m_current && m_running) {
        m_actual[*m_current].End = Now();
        ++m_revision;
    }
    m_running = false;
}

// ---- following the engine ---------------------------------------------------------------------

void TShowRunner::OnEngineChanged() {
    const CounterState state = m_engine.CurrentState();
    const CounterState was = std::exchange(m_lastState, state);
    if (!m_current)
        return;
    const std::size_t current = *m_current;
    bool changed = false;
    if (Counting(state) && m_startPending) {
        // The first Run after loading; a Run after a pause goes on with the same run.
        m_startPending = false;
        m_running = true;
        m_actual[current] = {Now(), std::nullopt};
        ++m_revision;
        changed = true;
    }
    if (state == CounterState::Expired && was != CounterState::Expired) {
        if (m_running) {
            m_actual[current].End = Now();
            ++m_revision;
            m_running = false;
            changed = true;
        }
        if (m_show.Cues[current].EndAction != CueEndAction::None)
            m_poster([this, load = m_loads] { RunEndAction(load); });
    }
    if (Counting(state) && m_endsAt && !m_correctionPosted) {
        const auto left = TimeLeftOf(m_engine);
        if (left && *left != *m_endsAt - Now()) {
            m_correctionPosted = true;
            m_poster([this, load = m_loads] {
                m_correctionPosted = false;
                if (load == m_loads)
                    FollowWallClock();
            });
        }
    }
    const auto offset = Offset();
    if (offset != m_lastOffset) {
        m_lastOffset = offset;
        changed = true;
    }
    if (changed)
        Changed.Notify();
}

void TShowRunner::RunEndAction(std::uint64_t load) {
    // The operator may have loaded a cue or restarted the count since the expiry was posted.
    if (load != m_loads || !m_current || m_engine.CurrentState() != CounterState::Expired)
        return;
    const CueEndAction action = m_show.Cues[*m_current].EndAction;
    const auto next = NextIndex();
    if (action == CueEndAction::None || !next)
        return;
    Load(*next);
    if (action == CueEndAction::RunNext)
        m_engine.actRun.Execute();
}

void TShowRunner::FollowWallClock() {
    if (!m_endsAt || !Counting(m_engine.CurrentState()))
        return;
    const auto left = TimeLeftOf(m_engine);
    if (!left)
        return;
    const std::int64_t change = *m_endsAt - Now() - *left;
    if (change == 0)
        return;
    constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
    m_engine.ChangeTimeLeft(static_cast<std::int32_t>(std::clamp(change, -kMost, kMost)));
}

std::optional<std::int64_t> TShowRunner::Offset() {
    if (!m_current || *m_current >= m_schedule.size() || !m_schedule[*m_current])
        return std::nullopt;
    return ScheduleOffset(m_schedule[*m_current]->End, Now(), TimeLeftOf(m_engine).value_or(0));
}

// ---- the show's time --------------------------------------------------------------------------

std::int64_t TShowRunner::Now() {
    return ShowTime(m_clock.SecondOfDay());
}

std::int64_t TShowRunner::ShowTime(int secondOfDay) {
    if (m_lastSecond) {
        if (secondOfDay < *m_lastSecond - kHalfDay)
            ++m_day;
        else if (secondOfDay > *m_lastSecond + kHalfDay)
            --m_day;
    }
    m_lastSecond = secondOfDay;
    return m_day * kDay + secondOfDay;
}

} // namespace quorvane
