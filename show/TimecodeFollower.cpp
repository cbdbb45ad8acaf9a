// SPDX-License-Identifier: GPL-3.0-or-later

#include "TimecodeFollower.hpp"

#include "TimeLeft.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane {

namespace {

constexpr double kNanosecondsPerSecond = 1e9;

} // namespace

TTimecode AtRate(const TTimecode& labels, TimecodeRate rate) {
    TTimecode time = labels;
    time.Rate = rate;
    time.Frames = std::min(time.Frames, NominalFramesPerSecond(rate) - 1);
    if (!IsValid(time))
        time.Frames = 2; // drop-frame's first label of a minute that drops
    return time;
}

TTimecodeFollower::TTimecodeFollower(TTimerEngine& engine, ITimerFactory& timers,
                                     std::function<std::int64_t()> steadyNow)
    : m_engine(engine)
    , m_poll(timers.CreateTimer())
    , m_steadyNow(std::move(steadyNow)) {
    m_poll->SetOnTimer([this] { Poll(); });
}

TTimecodeFollower::~TTimecodeFollower() {
    m_poll->SetEnabled(false);
    if (m_engine.Counter.SteppedFromOutside())
        m_engine.Counter.SetSteppedFromOutside(false);
}

void TTimecodeFollower::SetFreewheelFrames(int frames) {
    m_freewheelFrames = std::clamp(frames, 0, 250);
}

void TTimecodeFollower::SetTarget(std::optional<TTimecode> target) {
    if (target == m_target)
        return;
    m_target = target;
    m_pausedHere = false;
    UpdateStepping();
    if (m_target && m_latest) {
        if (m_running)
            Follow(*m_latest, true);
        else if (const auto wanted = WantedLeft(*m_latest))
            StepTo(*wanted);
    }
    Changed.Notify();
}

std::string TTimecodeFollower::StatusText() const {
    if (!m_latest || !m_running)
        return "no timecode";
    const TimecodeRate rate = m_latest->Rate;
    const std::string fps =
        rate == TimecodeRate::Fps2997Drop ? "29.97 fps DF" : RateText(rate) + " fps";
    return TimecodeText(*m_latest) + " " + fps;
}

void TTimecodeFollower::Receive(const TTimecodeEvent& event) {
    if (!IsValid(event.Time))
        return;
    const std::optional<TTimecode> previous = m_latest;
    const bool wasRunning = m_running;
    m_latest = event.Time;
    m_latestAt = event.ReadAt != 0 ? event.ReadAt : m_steadyNow();
    if (!event.Running) {
        // A locate: the source stands at a new place.
        Hold();
        if (m_target)
            if (const auto wanted = WantedLeft(event.Time))
                StepTo(*wanted);
        Changed.Notify();
        return;
    }
    m_running = true;
    UpdateStepping();
    if (!m_poll->Enabled()) {
        m_poll->SetInterval(std::max(10, 1000 / NominalFramesPerSecond(event.Time.Rate)));
        m_poll->SetEnabled(true);
    }
    Follow(event.Time, !wasRunning);
    if (OnPassed && wasRunning && previous && previous->Rate == event.Time.Rate) {
        const double step = SecondsBetween(*previous, event.Time);
        if (step > 0 && step <= 2.0)
            OnPassed(*previous, event.Time);
    }
    Changed.Notify();
}

void TTimecodeFollower::Poll() {
    if (!m_running || !m_latest) {
        m_poll->SetEnabled(false);
        return;
    }
    const double fps = RealFramesPerSecond(m_latest->Rate);
    const double elapsed = static_cast<double>(m_steadyNow() - m_latestAt) / kNanosecondsPerSecond;
    const auto framesLate = static_cast<std::int64_t>(std::floor(elapsed * fps));
    if (framesLate > m_freewheelFrames) {
        Hold();
        Changed.Notify();
        return;
    }
    // Frames are late: the count runs on as if they came, so that a dropout does not stall it.
    if (framesLate >= 2 && m_target)
        Follow(AddFrames(*m_latest, framesLate), false);
}

// The timecode steps the count only while it runs: a count the operator runs without timecode
// ticks on its own.
void TTimecodeFollower::UpdateStepping() {
    const bool stepped = m_target.has_value() && m_running;
    if (m_engine.Counter.SteppedFromOutside() != stepped)
        m_engine.Counter.SetSteppedFromOutside(stepped);
}

// Timecode stopped, or stands at a locate: the count pauses where it is, and the engine's tick is
// the operator's again.
void TTimecodeFollower::Hold() {
    m_running = false;
    m_poll->SetEnabled(false);
    if (m_target && Counting(m_engine.CurrentState())) {
        m_engine.actPause.Execute();
        m_pausedHere = m_engine.CurrentState() == CounterState::Paused;
    }
    UpdateStepping();
}

std::optional<std::int64_t> TTimecodeFollower::WantedLeft(const TTimecode& now) const {
    if (!m_target || !TimeLeftOf(m_engine))
        return std::nullopt;
    const TTimecode end = AtRate(*m_target, now.Rate);
    // A count shows N while more than N − 1 seconds are left, as a count of its own does.
    return static_cast<std::int64_t>(std::ceil(SecondsBetween(now, end) - 1e-9));
}

// Puts the count at `wanted` seconds left: one second less is the count's own step, with its
// rules; anything else is a jump, taken as the operator's add and take of time.
void TTimecodeFollower::StepTo(std::int64_t wanted) {
    const auto left = TimeLeftOf(m_engine);
    if (!left || *left == wanted)
        return;
    if (*left - wanted == 1 && Counting(m_engine.CurrentState())) {
        m_engine.SecondTimerTimer();
        return;
    }
    constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
    m_engine.ChangeTimeLeft(static_cast<std::int32_t>(std::clamp(wanted - *left, -kMost, kMost)));
}

void TTimecodeFollower::Follow(const TTimecode& now, bool starting) {
    const auto wanted = WantedLeft(now);
    if (!wanted)
        return;
    const CounterMode mode = m_engine.CounterMode();
    const bool countsOn = mode == CounterMode::CountDownToMin || mode == CounterMode::CountUpToMax;
    CounterState state = m_engine.CurrentState();
    if (state == CounterState::Expired) {
        // Timecode taken back before the end: the count comes back from its expiry.
        if (*wanted <= 0 || !m_engine.actSetStartTime.Enabled())
            return;
        m_engine.actSetStartTime.Execute();
        state = m_engine.CurrentState();
        starting = true;
    }
    if (state == CounterState::Stopped) {
        if (*wanted <= 0 && !countsOn)
            return;
        StepTo(std::max<std::int64_t>(*wanted, 0));
        if (m_engine.actRun.Enabled())
            m_engine.actRun.Execute();
        m_pausedHere = false;
        StepTo(*wanted);
        return;
    }
    if (state == CounterState::Paused && (starting || m_pausedHere) && m_engine.actRun.Enabled()) {
        m_engine.actRun.Execute();
        m_pausedHere = false;
    }
    StepTo(*wanted);
}

} // namespace quorvane
