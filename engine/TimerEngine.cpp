// SPDX-License-Identifier: GPL-3.0-or-later

#include "TimerEngine.hpp"

#include "TimeSplit.hpp"

#include <algorithm>

namespace quorvane {

namespace {

// SecondTimer's interval in the clock modes, set by actRunExecute; the counting modes take theirs
// from the interval editor through CountingTickPeriod.
constexpr int kClockTickPeriod = 50;
// The clock modes tick every 50 ms to catch the turn of the second; their flashing keeps the
// rhythm of a one-second count instead of strobing at the tick.
constexpr int kClockFlashTick = 1000;
// The bounds CountingTickPeriod clamps the interval editor into: a value of 0 becomes 50 and 9000
// becomes 5000.
constexpr int kTickPeriodMin = 50;
constexpr int kTickPeriodMax = 5000;

// Reads a group of three editors as one hours/minutes/seconds split, which JoinSeconds turns into
// seconds.
TTimeSplit Typed(const TSpinEdit& h, const TSpinEdit& m, const TSpinEdit& s) {
    return {h.Value(), m.Value(), s.Value()};
}

} // namespace

// Works in whole tenths: 7 × tick gives a quotient and a remainder of tenths. Tick 1000 gives
// 7000, so 700 exactly; 1005 gives 7035, q 703, r 5, and q is odd, so 704; 1015 gives 7105, q 710,
// r 5, and q is even, so 710 stays. The 64-bit product keeps 7 × a large int from overflowing.
int FlashPeriodFor(int tickPeriod) {
    const long long scaled = 7LL * tickPeriod;
    long long q = scaled / 10;
    const long long r = scaled % 10;
    if (r > 5 || (r == 5 && (q % 2) != 0))
        ++q;
    return static_cast<int>(q);
}

// Members are built in their header order, so the four timers exist before Counter, MessageOverlay
// and StageEffects take references to them. Counter gets the engine twice, as its inputs and as
// its view.
TTimerEngine::TTimerEngine(IControlView& view, IClock& clock, ITimerFactory& timers,
                           ISoundCues& sound)
    : SecondTimer(timers.CreateTimer())
    , FlashTimer(timers.CreateTimer())
    , MessageTimer(timers.CreateTimer())
    , AttentionTimer(timers.CreateTimer())
    , Counter(*this, *this, *SecondTimer)
    , MessageOverlay(Controls, view, *MessageTimer)
    , SoundCues(Controls, sound)
    , StageEffects(*AttentionTimer)
    , m_view(view)
    , m_clock(clock) {
    // Counter calls back after every state it applies, and the engine then sets colours, flash
    // period and enabled commands.
    Counter.OnStateApplied = [this](CounterState s) { OnStateApplied(s); };
    // Turning the flash timer off and on restarts its period under ITimer's rules, so each
    // counting tick realigns the flash with the count.
    Counter.OnTickBegin = [this] {
        // A clock's 50 ms tick would restart the flash period before it ever ran out.
        if (FlashTimer->Enabled() && !IsClockMode(CounterMode())) {
            FlashTimer->SetEnabled(false);
            FlashTimer->SetEnabled(true);
        }
    };

    SecondTimer->SetOnTimer([this] { SecondTimerTimer(); });
    FlashTimer->SetOnTimer([this] { FlashTimerTimer(); });
    // Both timers start enabled with the factory's interval; the first applied state sets the
    // flash period, and UpdateFlashTimer turns the flash off where nothing flashes.
    SecondTimer->SetEnabled(true);
    FlashTimer->SetEnabled(true);

    // Commands call each other through Execute, so these bindings carry the chains below, e.g.
    // Restart running Set Time and then Run.
    actRun.OnExecute = [this] { actRunExecute(); };
    actPause.OnExecute = [this] { actPauseExecute(); };
    actSetStartTime.OnExecute = [this] { actSetStartTimeExecute(); };
    actSetTime.OnExecute = [this] { actSetTimeExecute(); };
    actJump.OnExecute = [this] { actJumpExecute(); };
    actRestart.OnExecute = [this] { actRestartExecute(); };
    actUpdateDisplayText.OnExecute = [this] { Counter.actUpdateDisplayText(); };
    StageEffects.OnChanged = [this] { StateChanged.Notify(); };
    // The flash timer is re-evaluated because the message alone may now need it or no longer need
    // it; the phase restarts at 0, as in SetTimeDisplayMode.
    MessageOverlay.OnDisplayModeChanged = [this] {
        UpdateFlashTimer();
        FlashPhase = 0;
    };

    actAddMinute.SetHint("Add a minute to the time left");
    actTakeMinute.SetHint("Take a minute off the time left");
    // Positive seconds add time and negative take it; ChangeTimeLeft decides for each mode which
    // way the count moves.
    actAddMinute.OnExecute = [this] { ChangeTimeLeft(60); };
    actTakeMinute.OnExecute = [this] { ChangeTimeLeft(-60); };
    WireControls();
}

// The change events of the operator's controls that the engine handles; those of the Message
// tab belong to the message overlay.
void TTimerEngine::WireControls() {
    auto& c = Controls;
    // Each Calc command writes its group's typed time into the matching Counter field, and every
    // editor of the group runs it on change, so the field follows each keystroke.
    actCalcStartTime.OnExecute = [this, &c] {
        RecalcTime(Counter.StartTime, c.EdStartHours, c.EdStartMinutes, c.EdStartSeconds);
    };
    actCalcWarningTime.OnExecute = [this, &c] {
        RecalcTime(Counter.WarningTime, c.EdWarnHours, c.EdWarnMinutes, c.EdWarnSeconds);
    };
    actCalcAutoPauseTime.OnExecute = [this, &c] {
        RecalcTime(Counter.AutoPauseTime, c.EdAutoPauseHours, c.EdAutoPauseMinutes,
                   c.EdAutoPauseSeconds);
    };
    for (TSpinEdit* e : {&c.EdStartHours, &c.EdStartMinutes, &c.EdStartSeconds})
        e->OnChange = [this] { actCalcStartTime.Execute(); };
    for (TSpinEdit* e : {&c.EdWarnHours, &c.EdWarnMinutes, &c.EdWarnSeconds})
        e->OnChange = [this] { actCalcWarningTime.Execute(); };
    for (TSpinEdit* e : {&c.EdAutoPauseHours, &c.EdAutoPauseMinutes, &c.EdAutoPauseSeconds})
        e->OnChange = [this] { actCalcAutoPauseTime.Execute(); };

    // Set Time follows the relabelling, so a new mode resets the count for that mode and stops the
    // counter.
    c.edCounterMode.OnChange = [this] {
        Relabel(CounterMode());
        actSetTime.Execute();
    };
    c.edDisplayWidth.OnChange = [this] { actSetTime.Execute(); };
    // The interval applies at once only in a counting mode; a clock keeps its 50 ms tick. A
    // changed interval restarts the tick's period.
    c.edCounterInterval.OnChange = [this] {
        if (IsCountingMode(CounterMode()))
            SecondTimer->SetInterval(CountingTickPeriod());
    };

    // Each text colour selector hands itself over as sender; reapplying the current state carries
    // the new colour to the digits if it belongs to that state.
    for (TColourSelector* sel :
         {&c.EdRunColour, &c.EdPauseColour, &c.EdWarnColour, &c.EdExpiredColour, &c.EdStopColour})
        sel->OnChosen = [this, sel](Colour colour) { EdSelectTextColor(*sel, colour); };
    c.EdBackColour.OnChosen = [this](Colour colour) { EdBackColourSelectColor(colour); };
    // Every colour drop-down, the background and message ones included, stops the view
    // re-asserting stay-on-top until its list closes.
    for (TColourSelector* sel :
         {&c.EdRunColour, &c.EdPauseColour, &c.EdWarnColour, &c.EdExpiredColour, &c.EdStopColour,
          &c.EdBackColour, &c.EdMessageColour}) {
        sel->OnDropDown = [this] { EdColourDropDown(); };
        sel->OnDropDownClose = [this] { EdColourDropDownClose(); };
    }
    // A changed state display mode takes effect at once by reapplying the current state.
    for (TSelector* sel : {&c.edStopDisplayMode, &c.edPauseDisplayMode, &c.edExpiredDisplayMode,
                           &c.edWarningDisplayMode})
        sel->OnChange = [this] { ApplyCounterState(CurrentState()); };
    // The back colour is sent again so that the display picks up the new transparency flag with
    // it.
    c.cbTransparent.OnClick = [this] { SetDisplayBackColour(Controls.EdBackColour.Selected()); };
    c.cbStayOnTop.OnClick = [this] {
        const bool onTop = Controls.cbStayOnTop.Checked();
        m_view.SetStayOnTop(onTop);
        m_view.KeepAssertingStayOnTop(onTop);
    };

    // Font and border changes go to the display window only while it exists; without one they are
    // dropped here.
    const auto applyFonts = [this] {
        if (m_display)
            m_display->ApplyDisplayFonts();
    };
    c.edTimeFontName.OnChange = applyFonts;
    c.edMessageFontName.OnChange = applyFonts;
    c.edTimeFontSize.OnChange = applyFonts;
    c.edMessageFontSize.OnChange = applyFonts;
    const auto applyBorder = [this] {
        if (m_display)
            m_display->ApplyBorder();
    };
    c.cbBorderless.OnClick = applyBorder;
    c.edSoundAtEndLoop.OnClick = applyBorder;
    c.cbAutoClearEditor.OnClick = applyBorder;
    c.cbShowTimePie.OnClick = [this] {
        if (m_display)
            m_display->RefreshTimePie();
    };
    c.MnDisplayWindow.OnClick = [this] {
        m_view.ShowDisplayWindow(Controls.MnDisplayWindow.Checked());
    };
}

// All four timers go off before the members are destroyed, so no tick reaches a handler bound to
// this engine during teardown.
TTimerEngine::~TTimerEngine() {
    for (auto* timer :
         {SecondTimer.get(), FlashTimer.get(), MessageTimer.get(), AttentionTimer.get()})
        timer->SetEnabled(false);
}

// The overlay and the stage effects get the same window, or null, so all three draw on one
// display.
void TTimerEngine::SetDisplay(IDisplayView* display) {
    m_display = display;
    MessageOverlay.SetDisplay(display);
    StageEffects.SetDisplay(display);
}

bool TTimerEngine::PieVisible() const {
    return quorvane::PieVisible(Controls.cbShowTimePie.Checked(), CounterMode(), CurrentState(),
                                StageEffects.Blackout());
}

std::optional<std::pair<double, double>> TTimerEngine::PieSegments() const {
    return PieValues(CounterMode(), Counter.Count, Counter.StartTime);
}

TDisplayFont TTimerEngine::TimeFont(const TFontInstalled& installed) const {
    return ChooseDisplayFont(Controls.edTimeFontName, Controls.edTimeFontSize, installed);
}

TDisplayFont TTimerEngine::MessageFont(const TFontInstalled& installed) const {
    return ChooseDisplayFont(Controls.edMessageFontName, Controls.edMessageFontSize, installed);
}

// The expired colour is passed because the attention blink uses it.
TOperatorEffects TTimerEngine::OperatorEffects() const {
    return StageEffects.Effects(Controls.EdExpiredColour.Selected());
}

// Observers are notified even while no display window exists.
void TTimerEngine::RefreshDisplay() {
    StateChanged.Notify();
    if (m_display)
        m_display->RefreshDisplay();
}

// ---- time entry -------------------------------------------------------------------------------

void TTimerEngine::RecalcTime(std::int32_t& value, const TSpinEdit& h, const TSpinEdit& m,
                              const TSpinEdit& s) {
    // A set half written by ShowTimesInEditors must not be taken as a value.
    if (EditorsUpdating)
        return;
    // `value` is a reference to one of Counter's time fields, so the typed time lands there
    // directly.
    value = static_cast<std::int32_t>(JoinSeconds(Typed(h, m, s)));
}

// As with ChangeStartTime, each SetValue's change recalculates the group's Counter field, which
// ends at 0.
void TTimerEngine::ClearGroup(TSpinEdit& h, TSpinEdit& m, TSpinEdit& s) {
    h.SetValue(0);
    m.SetValue(0);
    s.SetValue(0);
}

void TTimerEngine::BtClearStartClick() {
    ClearGroup(Controls.EdStartHours, Controls.EdStartMinutes, Controls.EdStartSeconds);
}

void TTimerEngine::BtClearEndClick() {
    ClearGroup(Controls.EdWarnHours, Controls.EdWarnMinutes, Controls.EdWarnSeconds);
}

void TTimerEngine::btClearAutoPauseClick() {
    ClearGroup(Controls.EdAutoPauseHours, Controls.EdAutoPauseMinutes, Controls.EdAutoPauseSeconds);
}

void TTimerEngine::ShowTimesInEditors() {
    // While set, RecalcTime ignores the editors' change events; otherwise the first SetValue would
    // store new hours with the old minutes and seconds.
    EditorsUpdating = true;
    const auto write = [](std::int32_t v, TSpinEdit& h, TSpinEdit& m, TSpinEdit& s) {
        const TTimeSplit time = SplitSeconds(v);
        // Hours above 99 show as 99; the Counter field keeps its full value, since no
        // recalculation runs while the flag is set.
        h.SetValue(std::min(time.Hours, 99));
        m.SetValue(time.Minutes);
        s.SetValue(time.Seconds);
    };
    auto& c = Controls;
    write(Counter.StartTime, c.EdStartHours, c.EdStartMinutes, c.EdStartSeconds);
    write(Counter.WarningTime, c.EdWarnHours, c.EdWarnMinutes, c.EdWarnSeconds);
    write(Counter.AutoPauseTime, c.EdAutoPauseHours, c.EdAutoPauseMinutes, c.EdAutoPauseSeconds);
    EditorsUpdating = false;
}

int TTimerEngine::CountingTickPeriod() const {
    // The editor keeps what is typed, digit by digit: "250" passes through "2" and "25", and an
    // emptied editor reads 0. None of these may race the count or stop its tick.
    return std::clamp(Controls.edCounterInterval.Value(), kTickPeriodMin, kTickPeriodMax);
}

// ---- commands ---------------------------------------------------------------------------------

void TTimerEngine::actRunExecute() {
    // The text is brought up to date first, so the colours of the new state land on the current
    // count.
    actUpdateDisplayText.Execute();
    const auto mode = CounterMode();
    // In a mode that is neither counting nor clock, the interval stays as it was.
    if (IsCountingMode(mode))
        SecondTimer->SetInterval(CountingTickPeriod());
    else if (IsClockMode(mode))
        SecondTimer->SetInterval(kClockTickPeriod);
    // A run that starts inside the active warning band enters Warning at once rather than passing
    // through Running.
    if (Controls.btWarnActive.Checked() && Counter.WarningRuleHolds())
        ApplyCounterState(CounterState::Warning);
    else
        ApplyCounterState(CounterState::Running);
    // Both windows repaint before the sound starts.
    m_view.ProcessPendingEvents();
    actTimingSoundPlay.Execute();
}

void TTimerEngine::actPauseExecute() {
    ApplyCounterState(CounterState::Paused);
    actTimingSoundStop.Execute();
}

// Set Start also silences an end sound still playing from the last expiry.
void TTimerEngine::actSetStartTimeExecute() {
    actEndSoundStop.Execute();
    actSetTime.Execute();
}

void TTimerEngine::actSetTimeExecute() {
    const auto mode = CounterMode();
    const std::int32_t start = Counter.StartTime;
    // Example with a start of 300: both countdowns begin at 300, CountUpToStart at 0 and
    // CountUpToMax at -300, so it reaches 0 after 300 upward ticks.
    switch (mode) {
    case CounterMode::CountDownToZero:
    case CounterMode::CountDownToMin:
        Counter.Count = start;
        break;
    case CounterMode::CountUpToStart:
        Counter.Count = 0;
        break;
    case CounterMode::CountUpToMax:
        // A stored start of INT32_MIN has no negation in 32 bits; saturate instead.
        Counter.Count = start == INT32_MIN ? INT32_MAX : -start;
        break;
    default:
        break;
    }
    // The width class comes from the start time, the widest value of the count; the clock modes
    // leave Count and MaxWidthChars as they were.
    if (IsCountingMode(mode))
        Counter.MaxWidthChars = MaxWidthCharsFor(start);
    actUpdateDisplayText.Execute();
    // Every Set Time ends Stopped, whatever state the counter was in.
    ApplyCounterState(CounterState::Stopped);
}

void TTimerEngine::actJumpExecute() {
    switch (CounterMode()) {
    // The modes that end at expiry: the tick stops, the count jumps to its end value (0 counting
    // down, the start time counting up) and Expired follows with its sounds.
    case CounterMode::CountDownToZero:
    case CounterMode::CountUpToStart:
        SecondTimer->SetEnabled(false);
        Counter.Count = CounterMode() == CounterMode::CountDownToZero ? 0 : Counter.StartTime;
        actUpdateDisplayText.Execute();
        ApplyCounterState(CounterState::Expired);
        actTimingSoundStop.Execute();
        break;
    case CounterMode::CountDownToMin:
    // The overtime modes: the count goes to 0, where overtime begins, and the tick keeps the
    // enabled state it had; reapplying the current state lets colours and commands follow the new
    // count.
    case CounterMode::CountUpToMax: {
        const bool ticking = SecondTimer->Enabled();
        SecondTimer->SetEnabled(false);
        Counter.Count = 0;
        actUpdateDisplayText.Execute();
        SecondTimer->SetEnabled(ticking);
        ApplyCounterState(CurrentState());
        if (ticking) {
            m_view.ProcessPendingEvents();
            actTimingSoundPlay.Execute();
        }
        break;
    }
    default:
        break;
    }
}

// Order: stop and silence first, then reset the count, then run, so Run starts from a fresh
// Stopped count.
void TTimerEngine::actRestartExecute() {
    ApplyCounterState(CounterState::Stopped);
    actTimingSoundStop.Execute();
    actSetTime.Execute();
    actRun.Execute();
}

void TTimerEngine::Relabel(quorvane::CounterMode mode) {
    auto& c = Controls;
    // Count Up counts to its time; the clocks end at theirs.
    const bool start = mode == CounterMode::CountDownToZero ||
                       mode == CounterMode::CountDownToMin || mode == CounterMode::CountUpToMax;
    // None keeps the current labels and hints.
    if (mode == CounterMode::None)
        return;
    const std::string lower = start ? "Start" : "End";
    c.gbStartPosition.SetText(lower + " Time");
    c.EdStartHours.SetHint(lower + " time hours");
    c.EdStartMinutes.SetHint(lower + " time minutes");
    c.EdStartSeconds.SetHint(lower + " time seconds");
    // Indexed by the counting mode's integer value, so the entries follow the order of those
    // values.
    static const char* const jumpHints[] = {
        "Force to zero & stop counter", "Force to end-count & stop counter",
        "Force to zero but keep counting down", "Force to zero but keep counting up"};
    if (IsCountingMode(mode)) {
        actJump.SetHint(jumpHints[static_cast<int>(mode)]);
        // In the counting modes the end is always active and its button is locked; the clock modes
        // give it back.
        c.btEndActive.SetChecked(true);
        c.btEndActive.SetEnabled(false);
    } else {
        c.btEndActive.SetEnabled(true);
    }
}

// ---- state effects ----------------------------------------------------------------------------

void TTimerEngine::SetFlashPeriod(int period) {
    // The timer ignores an unchanged interval, so re-applying a state restarts nothing.
    FlashTimer->SetInterval(period);
}

// TextColour records the state's colour; the control window and the display both get it.
void TTimerEngine::ApplyColour(Colour colour) {
    TextColour = colour;
    m_view.SetControlTimeColour(colour);
    SetDisplayTextColour(colour);
}

// Nothing happens while the selector has no item (-1). Two-item selectors map index 1 to Flashing
// and anything else to SteadyOn; the others cast the index straight to DisplayMode, so their items
// follow its order.
void TTimerEngine::ApplyStateDisplayMode(const TSelector& selector, bool twoItems) {
    const int index = selector.ItemIndex();
    if (index < 0)
        return;
    if (twoItems)
        SetTimeDisplayMode(index == 1 ? DisplayMode::Flashing : DisplayMode::SteadyOn);
    else
        SetTimeDisplayMode(static_cast<DisplayMode>(index));
}

// One flag drives all the selectors, so they lock and unlock together.
void TTimerEngine::ApplyEnabledCommands(const TEnabledCommands& enabled) {
    actRun.SetEnabled(enabled.Run);
    actPause.SetEnabled(enabled.Pause);
    actSetStartTime.SetEnabled(enabled.SetStart);
    actJump.SetEnabled(enabled.Jump);
    actRestart.SetEnabled(enabled.Restart);
    auto& c = Controls;
    c.edCounterMode.SetEnabled(enabled.Selectors);
    c.edDisplayWidth.SetEnabled(enabled.Selectors);
    c.edSoundTiming.SetEnabled(enabled.Selectors);
    c.edSoundAtEnd.SetEnabled(enabled.Selectors);
    c.edSoundAtEndLoop.SetEnabled(enabled.Selectors);
    actAddMinute.SetEnabled(enabled.TimeLeft);
    actTakeMinute.SetEnabled(enabled.TimeLeft);
}

void TTimerEngine::OnStateApplied(CounterState state) {
    auto& c = Controls;
    const auto mode = CounterMode();
    const bool counting = IsCountingMode(mode);
    // Example: with a 1000 ms count tick, Stopped and Expired flash every 1000 ms and Running and
    // Warning every 700; the clocks use 1000 in place of their 50 ms tick. Paused leaves the
    // period as it was.
    const int tickPeriod = IsClockMode(mode) ? kClockFlashTick : SecondTimer->Interval();
    switch (state) {
    case CounterState::Stopped:
        SetFlashPeriod(tickPeriod);
        ApplyColour(c.EdStopColour.Selected());
        if (counting)
            ApplyStateDisplayMode(c.edStopDisplayMode, false);
        break;
    case CounterState::Running: {
        Colour colour = c.EdRunColour.Selected();
        SetFlashPeriod(FlashPeriodFor(tickPeriod));
        SetTimeDisplayMode(DisplayMode::SteadyOn);
        // Overtime: CountDownToMin at or below 0, or CountUpToMax at or above 0. The count still
        // runs, but in the expired colour and display mode.
        const bool overtime = (mode == CounterMode::CountDownToMin && Counter.Count <= 0) ||
                              (mode == CounterMode::CountUpToMax && Counter.Count >= 0);
        if (overtime) {
            colour = c.EdExpiredColour.Selected();
            ApplyStateDisplayMode(c.edExpiredDisplayMode, false);
        }
        ApplyColour(colour);
        break;
    }
    case CounterState::Paused:
        ApplyColour(c.EdPauseColour.Selected());
        if (counting)
            ApplyStateDisplayMode(c.edPauseDisplayMode, false);
        break;
    case CounterState::Warning:
        SetFlashPeriod(FlashPeriodFor(tickPeriod));
        if (counting)
            ApplyStateDisplayMode(c.edWarningDisplayMode, true);
        else
            SetTimeDisplayMode(DisplayMode::SteadyOn);
        ApplyColour(c.EdWarnColour.Selected());
        break;
    case CounterState::Expired:
        SetFlashPeriod(tickPeriod);
        ApplyColour(c.EdExpiredColour.Selected());
        ApplyStateDisplayMode(c.edExpiredDisplayMode, false);
        break;
    }
    // The enabled commands follow every state, including a state applied again.
    ApplyEnabledCommands(
        EnabledCommandsFor(state, mode, Counter.Count, c.cbQuickRestart.Checked()));
    if (state == CounterState::Expired) {
        // Both windows repaint before the sound cues run.
        m_view.ProcessPendingEvents();
        actTimingSoundStop.Execute();
        actEndSoundPlay.Execute();
    }
    // Notifies observers after every applied state, whether or not anything changed.
    StateChanged.Notify();
}

// ---- the operator's actions during a show ----------------------------------------------------

void TTimerEngine::ChangeTimeLeft(std::int32_t seconds) {
    const auto mode = CounterMode();
    const CounterState state = CurrentState();
    // Clock modes and an expired count ignore the command.
    if (!IsCountingMode(mode) || state == CounterState::Expired)
        return;
    // While stopped, the change goes to the start time's editors.
    if (state == CounterState::Stopped) {
        ChangeStartTime(seconds);
        return;
    }
    TCounterEngine& k = Counter;
    // The direction in which a tick moves the count; taking time moves it the same way.
    const std::int64_t tick =
        (mode == CounterMode::CountDownToZero || mode == CounterMode::CountDownToMin) ? -1 : 1;
    const std::int64_t from = k.Count;
    // Example: CountDownToZero at 120 with +60: tick is -1, so to = 120 + 60 = 180.
    std::int64_t to = from - tick * seconds;
    // Between where the count began and its end value.
    std::int64_t low = 0;
    std::int64_t high = 0;
    switch (mode) {
    case CounterMode::CountDownToZero:
        low = 0;
        // A countdown may climb to kLongestTime, or stay where it already is above it.
        high = std::max<std::int64_t>(kLongestTime, from);
        break;
    case CounterMode::CountUpToStart:
        low = 0;
        high = k.StartTime;
        break;
    case CounterMode::CountDownToMin:
        low = k.CountMin;
        high = std::max<std::int64_t>(kLongestTime, from);
        break;
    default:
        // CountUpToMax begins at -StartTime and runs on to CountMax.
        low = -static_cast<std::int64_t>(k.StartTime);
        high = k.CountMax;
        break;
    }
    // The end value bounds last, so that no expiry is ever jumped over.
    if (tick < 0)
        to = std::max(std::min(to, high), low);
    else
        to = std::min(std::max(to, low), high);
    // The count pauses at the auto-pause point as a tick would; a take never jumps past it.
    if (Controls.btAutoPauseActive.Checked()) {
        // CountUpToMax counts negative numbers up towards 0, so its pause point is the negated
        // time.
        const std::int64_t point = mode == CounterMode::CountUpToMax
                                       ? -static_cast<std::int64_t>(k.AutoPauseTime)
                                       : static_cast<std::int64_t>(k.AutoPauseTime);
        // Example: CountDownToZero from 90 with an auto-pause at 60, taking 60: to = 30; (60 - 90)
        // × -1 = 30 and (30 - 60) × -1 = 30 are both above 0, so to becomes 60.
        if ((point - from) * tick > 0 && (to - point) * tick > 0)
            to = point;
    }
    // A count already at its bound changes nothing, and no state is reapplied.
    if (to == from)
        return;
    k.Count = static_cast<std::int32_t>(to);
    actUpdateDisplayText.Execute();
    // The tick's rules, with Paused kept while paused.
    const bool paused = state == CounterState::Paused;
    if (paused)
        ApplyCounterState(CounterState::Paused);
    else if (Controls.btWarnActive.Checked() && k.WarningRuleHolds())
        ApplyCounterState(CounterState::Warning);
    else
        ApplyCounterState(CounterState::Running);
    // Expiry is checked after the running states, so it overrides them.
    if (k.ExpiryRuleHolds())
        ApplyCounterState(CounterState::Expired);
    // Auto-pause comes last and only from a running count; a paused count already stays paused.
    if (!paused && Controls.btAutoPauseActive.Checked() && k.AutoPauseRuleHolds())
        ApplyCounterState(CounterState::Paused);
}

void TTimerEngine::ChangeStartTime(std::int32_t seconds) {
    auto& c = Controls;
    // The current start is read from the editors, not from Counter, so a time typed but not yet
    // set is the base.
    const std::int64_t now = JoinSeconds(Typed(c.EdStartHours, c.EdStartMinutes, c.EdStartSeconds));
    // Example: editors at 0:00:30 with -60 gives 0, a change of 30 seconds; at 0:00:00 with -60 it
    // gives 0 again and returns.
    const std::int64_t wanted =
        std::min<std::int64_t>(std::max<std::int64_t>(now + seconds, 0), kLongestTime);
    if (wanted == now)
        return;
    // Written into the editors as the operator would type them; each one's change recalculates
    // the start time.
    const TTimeSplit time = SplitSeconds(static_cast<std::int32_t>(wanted));
    c.EdStartHours.SetValue(time.Hours);
    c.EdStartMinutes.SetValue(time.Minutes);
    c.EdStartSeconds.SetValue(time.Seconds);
    // Set Start then resets the count from the new start time and stops the counter.
    actSetStartTime.Execute();
}

// ---- display effects --------------------------------------------------------------------------

void TTimerEngine::UpdateFlashTimer() {
    // The flash timer runs while either the time or the message flashes, and stops when neither
    // does.
    FlashTimer->SetEnabled(TimeDisplayMode == DisplayMode::Flashing ||
                           MessageDisplayMode() == DisplayMode::Flashing);
}

// Blanked clears the text; every other mode shows the time again. The phase restarts at 0, the
// shown half.
void TTimerEngine::SetTimeDisplayMode(DisplayMode mode) {
    TimeDisplayMode = mode;
    if (mode == DisplayMode::Blanked)
        SetDisplayTimeText(std::string());
    else
        ShowTimeAgain();
    UpdateFlashTimer();
    FlashPhase = 0;
}

void TTimerEngine::ShowTimeAgain() {
    // A clock whose tick is off shows the second at which it stopped or was set; formatting
    // anew would read the time of day again and the stopped clock would run on.
    if (IsClockMode(CounterMode()) && !SecondTimer->Enabled())
        SetDisplayTimeText(Counter.TimeText);
    else
        actUpdateDisplayText.Execute();
}

void TTimerEngine::SetDisplayTimeText(const std::string& text) {
    if (m_display)
        m_display->SetTimeText(text);
}

void TTimerEngine::SetDisplayTextColour(Colour colour) {
    if (m_display)
        m_display->SetTextColour(colour);
}

void TTimerEngine::SetDisplayBackColour(Colour colour) {
    if (m_display)
        m_display->SetBackColour(colour, Controls.cbTransparent.Checked());
}

// The phase alternates 0, 1, 0; phase 1 hides the time only when the time itself flashes, while
// the message overlay gets every phase.
void TTimerEngine::FlashTimerTimer() {
    FlashPhase = 1 - FlashPhase;
    if (TimeDisplayMode == DisplayMode::Flashing) {
        if (FlashPhase == 1)
            SetDisplayTimeText(std::string());
        else
            ShowTimeAgain();
    }
    MessageOverlay.ShowFlashPhase(FlashPhase);
    StateChanged.Notify();
}

// Reapplying the current state sends a newly chosen colour to the digits if it belongs to that
// state.
void TTimerEngine::EdSelectTextColor(TColourSelector& /*sender*/, Colour colour) {
    ApplyCounterState(CurrentState());
    if (colour == Controls.EdBackColour.Selected())
        m_view.ShowWarning("The chosen text colour is now the same as the\r\nbackground and will "
                           "make that text invisible.");
}

// The back colour goes to both windows first; the warning is shown once, however many text colours
// match.
void TTimerEngine::EdBackColourSelectColor(Colour colour) {
    m_view.SetControlTimeBackColour(colour);
    SetDisplayBackColour(colour);
    const auto& c = Controls;
    for (const TColourSelector* sel :
         {&c.EdRunColour, &c.EdPauseColour, &c.EdWarnColour, &c.EdExpiredColour, &c.EdStopColour}) {
        if (sel->Selected() == colour) {
            m_view.ShowWarning("The background colour is now the same as one of the\r\ntext "
                               "colours and will make the display text invisible.");
            break;
        }
    }
}

void TTimerEngine::EdColourDropDown() {
    SuspendStayOnTop();
}
void TTimerEngine::EdColourDropDownClose() {
    ResumeStayOnTop();
}
// Suspend and Resume stop and restart the view's re-asserting of stay-on-top, not the stay-on-top
// setting itself.
void TTimerEngine::SuspendStayOnTop() {
    m_view.KeepAssertingStayOnTop(false);
}
void TTimerEngine::ResumeStayOnTop() {
    m_view.KeepAssertingStayOnTop(true);
}

} // namespace quorvane
