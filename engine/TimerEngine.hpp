// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ControlModel.hpp"
#include "Controls.hpp"
#include "CounterEngine.hpp"
#include "CounterMode.hpp"
#include "DisplaySource.hpp"
#include "EngineInterfaces.hpp"
#include "MessageOverlay.hpp"
#include "SoundCueCommands.hpp"
#include "StageEffects.hpp"
#include "StateCommands.hpp"
#include "TimePie.hpp"
#include "Timer.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace quorvane {

// 0.7 × the tick period, to the nearest millisecond with halves to the even neighbour.
int FlashPeriodFor(int tickPeriod);

// The timing engine of the control window: the counter's commands, the state effects and the
// display effects are decided here and carried out by the views; the message overlay and the
// sound cue commands are parts of their own that the engine composes. UI thread only.
class TTimerEngine : public IDisplaySource, private ICounterInputs, private ICounterView {
public:
    TTimerEngine(IControlView& view, IClock& clock, ITimerFactory& timers, ISoundCues& sound);
    ~TTimerEngine() override;

    TControls Controls;
    // Declared before Counter, which holds the tick, and before the message overlay.
    std::unique_ptr<ITimer> SecondTimer, FlashTimer, MessageTimer;
    // Steps the attention blink; made after the four timers above.
    std::unique_ptr<ITimer> AttentionTimer;
    TCounterEngine Counter;
    TMessageOverlay MessageOverlay;
    TSoundCueCommands SoundCues;
    TStageEffects StageEffects;

    TCommand actRun{"Run", "Ctrl+R"}, actPause{"Pause", "Ctrl+P"},
        actSetStartTime{"Set Start", "Ctrl+S"}, actJump{"Jump", "Ctrl+J"}, actRestart{"", "Space"},
        actSetTime{"Set Time"}, actUpdateDisplayText{"Update Display Text"}, actCalcStartTime{""},
        actCalcWarningTime{""}, actCalcAutoPauseTime{""};
    // The commands of the composed parts, under the names the windows bind.
    TCommand& actTimingSoundPlay = SoundCues.actTimingSoundPlay;
    TCommand& actTimingSoundStop = SoundCues.actTimingSoundStop;
    TCommand& actEndSoundPlay = SoundCues.actEndSoundPlay;
    TCommand& actEndSoundStop = SoundCues.actEndSoundStop;
    TCommand& actMessageSend = MessageOverlay.actMessageSend;
    TCommand& actMessageClear = MessageOverlay.actMessageClear;
    TCommand& actBlackout = StageEffects.actBlackout;
    TCommand& actAttention = StageEffects.actAttention;

    // Add and take a minute during a show: enabled in the counting modes in every state but
    // Expired.
    TCommand actAddMinute{"Add a Minute", "Ctrl+Up", false},
        actTakeMinute{"Take a Minute", "Ctrl+Down", false};

    // Gives the speaker `seconds` more time (less when negative): the count moves away from or
    // towards its end value, never past it and never back past where the count began, and takes
    // stop at the auto-pause point; the state then follows as after a tick. While stopped, the
    // start time's editors change instead and Set Start follows.
    void ChangeTimeLeft(std::int32_t seconds);
    // The display window shows only its background. Never saved: a new start is never dark.
    bool Blackout() const { return StageEffects.Blackout(); }
    void SetBlackout(bool on) { StageEffects.SetBlackout(on); }
    // For a few seconds the digits and message blink in the expired colour; phase 1 is the
    // hidden half.
    bool AttentionShowing() const { return StageEffects.AttentionShowing(); }
    int AttentionPhase() const { return StageEffects.AttentionPhase(); }

    DisplayMode TimeDisplayMode = DisplayMode::SteadyOn;
    int FlashPhase = 0;
    bool EditorsUpdating = false;
    TDisplayGeometry DisplayGeometry;
    // The colour the digits were given last by the state.
    Colour TextColour = 0;
    // Tells observers (the remote control) that what the windows show may have changed. Several
    // notices may come for one change; an observer compares what it reads.
    TNotifier StateChanged;

    // The message overlay's state.
    const std::string& MessageText() const override { return MessageOverlay.MessageText(); }
    bool MessageShowing() const { return MessageOverlay.MessageShowing(); }
    DisplayMode MessageDisplayMode() const { return MessageOverlay.MessageDisplayMode(); }

    // IDisplaySource
    const std::string& TimeText() const override { return Counter.TimeText; }
    std::string DisplayedMessage() const override { return MessageOverlay.DisplayedMessage(); }
    int MessageMode() const override { return Controls.edMessageMode.ItemIndex(); }
    bool PieVisible() const override;
    std::optional<std::pair<double, double>> PieSegments() const override;
    TDisplayFont TimeFont(const TFontInstalled& installed) const override;
    TDisplayFont MessageFont(const TFontInstalled& installed) const override;
    bool Borderless() const override { return Controls.cbBorderless.Checked(); }
    TOperatorEffects OperatorEffects() const override;
    TScreenSettings Screens() const override {
        return {Controls.cbFitTime.Checked(), Controls.cbFitMessage.Checked(),
                Controls.MnFullScreen.Checked(), Controls.MnDisplayScreen.Text()};
    }
    void FullScreenLeft() override { Controls.MnFullScreen.SetChecked(false); }
    void DisplayShown() override { ApplyCounterState(CurrentState()); }

    CounterState CurrentState() const { return Counter.CurrentState(); }
    quorvane::CounterMode CounterMode() const override {
        return CounterModeOf(Controls.edCounterMode.ItemIndex());
    }

    // The display window, or null while it does not exist.
    void SetDisplay(IDisplayView* display);
    IDisplayView* Display() const { return m_display; }

    void ApplyCounterState(CounterState state) { Counter.ApplyCounterState(state); }
    void ShowTimesInEditors();
    void BtClearStartClick();
    void BtClearEndClick();
    void btClearAutoPauseClick();
    void SetTimeDisplayMode(DisplayMode mode);
    void SetDisplayTimeText(const std::string& text);
    void SetDisplayTextColour(Colour colour);
    void SetDisplayBackColour(Colour colour);
    void SetMessageDisplayMode(DisplayMode mode) { MessageOverlay.SetMessageDisplayMode(mode); }

    // Handlers of the operator's controls and of the timers.
    void SecondTimerTimer() { Counter.SecondTimerTimer(); }
    void FlashTimerTimer();
    void EdSelectTextColor(TColourSelector& sender, Colour colour);
    void EdBackColourSelectColor(Colour colour);
    void EdColourDropDown();
    void EdColourDropDownClose();
    void tsMessageShow() { MessageOverlay.tsMessageShow(); }
    void TimingSoundEnded() { SoundCues.TimingSoundEnded(); }
    void EndSoundEnded() { SoundCues.EndSoundEnded(); }
    // Modal dialogs (about box, file dialogs) suspend the re-asserting of the topmost order.
    void SuspendStayOnTop();
    void ResumeStayOnTop();

private:
    void WireControls();
    void OnStateApplied(CounterState state);
    void ApplyEnabledCommands(const TEnabledCommands& enabled);
    void ApplyColour(Colour colour);
    void ApplyStateDisplayMode(const TSelector& selector, bool twoItems);
    void SetFlashPeriod(int period);
    void RecalcTime(std::int32_t& value, const TSpinEdit& h, const TSpinEdit& m,
                    const TSpinEdit& s);
    void ClearGroup(TSpinEdit& h, TSpinEdit& m, TSpinEdit& s);
    void Relabel(quorvane::CounterMode mode);
    void UpdateFlashTimer();
    void ShowTimeAgain();
    int CountingTickPeriod() const;

    void actRunExecute();
    void actPauseExecute();
    void actSetStartTimeExecute();
    void actSetTimeExecute();
    void actJumpExecute();
    void actRestartExecute();

    // ICounterInputs
    int DisplayWidth() const override { return Controls.edDisplayWidth.ItemIndex(); }
    bool WarnActive() const override { return Controls.btWarnActive.Checked(); }
    bool AutoPauseActive() const override { return Controls.btAutoPauseActive.Checked(); }
    bool ShowCountInTitleBar() const override { return Controls.cbShowCountInTitleBar.Checked(); }
    int SecondOfDay() const override { return m_clock.SecondOfDay(); }
    std::string TimeSeparator() const override { return m_clock.TimeSeparator(); }
    // ICounterView
    void SetControlTimeText(const std::string& text) override { m_view.SetControlTimeText(text); }
    void RefreshDisplay() override;
    void SetTitleText(const std::string& text) override { m_view.SetTitleText(text); }

    IControlView& m_view;
    IClock& m_clock;
    IDisplayView* m_display = nullptr;

    void ChangeStartTime(std::int32_t seconds);
};

} // namespace quorvane
