// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ControlModel.hpp"
#include "DisplaySource.hpp"
#include "EngineInterfaces.hpp"
#include "Timer.hpp"

#include <functional>

namespace quorvane {

// What the operator puts over whatever the state shows during a show: the blackout, in which
// the display window shows only its background, and the attention blink, in which the digits
// and the message blink for a few seconds in an alert colour. Neither is saved: a new start is
// never dark. UI thread only.
class TStageEffects {
public:
    // `timer` steps the attention blink; the effects own its handler.
    explicit TStageEffects(ITimer& timer);

    TCommand actBlackout{"Blackout", "Ctrl+B"}, actAttention{"Attention", "Ctrl+T"};

    bool Blackout() const { return m_blackout; }
    void SetBlackout(bool on);
    bool AttentionShowing() const { return m_attentionSteps > 0; }
    // Phase 1 is the hidden half of the blink.
    int AttentionPhase() const { return m_attentionPhase; }
    // The effects as the display window applies them; the blink shows in `alertColour`.
    TOperatorEffects Effects(Colour alertColour) const;

    void SetDisplay(IDisplayView* display) { m_display = display; }
    // Runs at every change, before the display window applies it.
    std::function<void()> OnChanged;

private:
    void actAttentionExecute();
    void AttentionTimerTimer();
    void ApplyOperatorEffects();

    ITimer& m_timer;
    IDisplayView* m_display = nullptr;
    bool m_blackout = false;
    int m_attentionSteps = 0;
    int m_attentionPhase = 0;
};

} // namespace quorvane
