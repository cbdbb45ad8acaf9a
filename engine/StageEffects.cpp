// SPDX-License-Identifier: GPL-3.0-or-later

#include "StageEffects.hpp"

namespace quorvane {

namespace {
// 4 Hz: a change of half every 125 ms, 24 halves in 3 s.
constexpr int kAttentionHalfPeriod = 125;
constexpr int kAttentionHalves = 24;
} // namespace

TStageEffects::TStageEffects(ITimer& timer)
    : m_timer(timer) {
    // The interval is set once here; afterwards only enabling switches the blink.
    m_timer.SetInterval(kAttentionHalfPeriod);
    m_timer.SetOnTimer([this] { AttentionTimerTimer(); });
    actBlackout.SetHint("Show only the background in the display window");
    actAttention.SetHint("Blink the display for 3 seconds to catch the speaker's eye");
    actBlackout.OnExecute = [this] { SetBlackout(!m_blackout); };
    actAttention.OnExecute = [this] { actAttentionExecute(); };
}

void TStageEffects::SetBlackout(bool on) {
    // Setting the same value returns early, so no redundant redraw or check-item notification
    // happens.
    if (on == m_blackout)
        return;
    m_blackout = on;
    ApplyOperatorEffects();
    // The check items follow the state.
    actBlackout.Changed.Notify();
}

TOperatorEffects TStageEffects::Effects(Colour alertColour) const {
    TOperatorEffects effects;
    effects.Dark = m_blackout;
    // A dark stage stays dark.
    effects.Attention = !m_blackout && AttentionShowing();
    // Hidden holds during a blackout, or in phase 1 of a blink; a blackout during a blink gives
    // Attention false and Hidden true.
    effects.Hidden = effects.Dark || (effects.Attention && m_attentionPhase == 1);
    effects.AlertColour = alertColour;
    return effects;
}

void TStageEffects::actAttentionExecute() {
    // A second press starts the blink afresh.
    m_attentionSteps = kAttentionHalves;
    m_attentionPhase = 0;
    // The timer is switched off and then on, so a blink already running starts again from this
    // press.
    m_timer.SetEnabled(false);
    m_timer.SetEnabled(true);
    ApplyOperatorEffects();
}

void TStageEffects::AttentionTimerTimer() {
    // From 24 steps, ticks take phases 1, 0, 1 and so on until step 1 is in phase 1; the 24th tick
    // ends it, which gives 12 shown and 12 hidden halves of 125 ms.
    if (m_attentionSteps > 0)
        --m_attentionSteps;
    if (m_attentionSteps == 0) {
        m_timer.SetEnabled(false);
        // Ending in phase 0 ensures nothing is left hidden once the blink stops.
        m_attentionPhase = 0;
    } else {
        m_attentionPhase = 1 - m_attentionPhase;
    }
    ApplyOperatorEffects();
}

void TStageEffects::ApplyOperatorEffects() {
    // OnChanged runs before the display window applies the change.
    if (OnChanged)
        OnChanged();
    if (m_display)
        m_display->ApplyOperatorEffects();
}

} // namespace quorvane
