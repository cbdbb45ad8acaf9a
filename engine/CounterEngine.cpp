// SPDX-License-Identifier: GPL-3.0-or-later

#include "CounterEngine.hpp"

namespace quorvane {

TCounterEngine::TCounterEngine(ICounterInputs& inputs, ICounterView& view, ITimer& tick)
    : m_inputs(inputs)
    , m_view(view)
    , m_tick(tick) {}

void TCounterEngine::SecondTimerTimer() {
    // OnTickBegin runs on every tick, including one in CounterMode::None, which then returns
    // before anything else happens.
    if (OnTickBegin)
        OnTickBegin();
    const CounterMode mode = m_inputs.CounterMode();
    if (mode == CounterMode::None)
        return;
    // Clock modes change neither Count nor any value the clock reads.
    if (mode == CounterMode::CountDownToZero || mode == CounterMode::CountDownToMin)
        --Count;
    else if (mode == CounterMode::CountUpToStart || mode == CounterMode::CountUpToMax)
        ++Count;
    // The text is brought up to date before the states are chosen, so the view already shows the
    // new count when OnStateApplied runs.
    actUpdateDisplayText();
    // Each tick first applies Warning or Running, so a later Expired or Paused in this same tick
    // replaces it.
    if (m_inputs.WarnActive() && WarningRuleHolds())
        ApplyCounterState(CounterState::Warning);
    else
        ApplyCounterState(CounterState::Running);
    if (ExpiryRuleHolds())
        ApplyCounterState(CounterState::Expired);
    // Both can fire in the same tick; the state entered last is the one that stays.
    if (m_inputs.AutoPauseActive() && AutoPauseRuleHolds())
        ApplyCounterState(CounterState::Paused);
}

void TCounterEngine::ApplyCounterState(CounterState state) {
    m_state = state;
    const bool ticking = state == CounterState::Running || state == CounterState::Warning;
    // Switching an enabled tick on again must not restart its period.
    const bool wanted = ticking && LimitRuleHolds() && !m_steppedFromOutside;
    if (m_tick.Enabled() != wanted)
        m_tick.SetEnabled(wanted);
    // This runs on every apply, even when the state is the one already held.
    if (OnStateApplied)
        OnStateApplied(state);
}

void TCounterEngine::SetSteppedFromOutside(bool on) {
    m_steppedFromOutside = on;
    // The tick rule of ApplyCounterState is applied again here to the stored state, without
    // calling OnStateApplied.
    const bool ticking = m_state == CounterState::Running || m_state == CounterState::Warning;
    const bool wanted = ticking && LimitRuleHolds() && !on;
    if (m_tick.Enabled() != wanted)
        m_tick.SetEnabled(wanted);
}

void TCounterEngine::actUpdateDisplayText() {
    const CounterMode mode = m_inputs.CounterMode();
    // In CounterMode::None nothing in the view is touched.
    if (IsCountingMode(mode))
        TimeText = FormatCount(Count, m_inputs.DisplayWidth(), MaxWidthChars);
    else if (IsClockMode(mode))
        TimeText = FormatClock(mode, m_inputs.SecondOfDay(), m_inputs.TimeSeparator());
    else
        return;
    m_view.SetControlTimeText(TimeText);
    m_view.RefreshDisplay();
    // With the option off, the title is a fixed name instead of the count.
    m_view.SetTitleText(m_inputs.ShowCountInTitleBar() ? TimeText : std::string("Quorvane"));
}

bool TCounterEngine::WarningRuleHolds() const {
    switch (m_inputs.CounterMode()) {
    case CounterMode::CountDownToZero:
        // For example, with WarningTime 60 the warning holds from Count 60 down to 0.
        return Count <= WarningTime;
    case CounterMode::CountUpToStart:
        return Count >= WarningTime;
    case CounterMode::CountDownToMin:
        // Count > 0 leaves out the range below zero that this mode can count into.
        return Count > 0 && Count <= WarningTime;
    case CounterMode::CountUpToMax:
        // The bounds are worked out in 64 bits. For example, with WarningTime 30 the warning holds
        // for Count -30 to -1.
        return static_cast<std::int64_t>(-static_cast<std::int64_t>(WarningTime)) <= Count &&
               Count < 0;
    case CounterMode::Clock12Seconds:
    case CounterMode::Clock24Seconds:
    case CounterMode::Clock12:
    case CounterMode::Clock24:
        // In the clock modes WarningTime is compared with the second of the day.
        return m_inputs.SecondOfDay() >= WarningTime;
    case CounterMode::None:
        break;
    }
    return false;
}

bool TCounterEngine::ExpiryRuleHolds() const {
    switch (m_inputs.CounterMode()) {
    case CounterMode::CountDownToZero:
        // Expiry needs exact equality, so a Count that skips past the value never expires here.
        return Count == 0;
    case CounterMode::CountUpToStart:
        return Count == StartTime;
    case CounterMode::CountDownToMin:
        return Count == CountMin;
    case CounterMode::CountUpToMax:
        return Count == CountMax;
    case CounterMode::Clock12Seconds:
    case CounterMode::Clock24Seconds:
    case CounterMode::Clock12:
    case CounterMode::Clock24:
        // A clock expires at the one second of the day that equals StartTime.
        return m_inputs.SecondOfDay() == StartTime;
    case CounterMode::None:
        break;
    }
    return false;
}

bool TCounterEngine::AutoPauseRuleHolds() const {
    // The clock modes never change Count, so comparing it there would pause at an arbitrary
    // moment; they do not auto-pause.
    switch (m_inputs.CounterMode()) {
    case CounterMode::CountDownToZero:
    case CounterMode::CountUpToStart:
    case CounterMode::CountDownToMin:
        return Count == AutoPauseTime;
    case CounterMode::CountUpToMax:
        // Counting up from negative values, the pause comes at -AutoPauseTime.
        return static_cast<std::int64_t>(Count) == -static_cast<std::int64_t>(AutoPauseTime);
    default:
        return false;
    }
}

bool TCounterEngine::LimitRuleHolds() const {
    // The limit rule says whether another tick may still move the count; it is false at the end
    // value and true in the clock modes.
    switch (m_inputs.CounterMode()) {
    case CounterMode::CountDownToZero:
        // For example, at Count 0 this is false, so ApplyCounterState keeps the tick off.
        return Count > 0;
    case CounterMode::CountUpToStart:
        return Count < StartTime;
    case CounterMode::CountDownToMin:
        return Count > CountMin;
    case CounterMode::CountUpToMax:
        return Count < CountMax;
    case CounterMode::Clock12Seconds:
    case CounterMode::Clock24Seconds:
    case CounterMode::Clock12:
    case CounterMode::Clock24:
        return true;
    case CounterMode::None:
        break;
    }
    return false;
}

} // namespace quorvane
