// SPDX-License-Identifier: GPL-3.0-or-later

#include "StayOnTopKeeper.hpp"

#include "StayOnTop.hpp"
#include "Timer.hpp"

#include <QApplication>

namespace {

constexpr int kAssertPeriod = 100;

// Sets the topmost state; returns whether an unchanged topmost state is to be re-asserted by
// raising, which does not activate the window, so that a window that came up since goes back
// under it.
bool KeepOnTop(QWidget& window, bool onTop) {
    if (ApplyStayOnTop(window, onTop) || !onTop || !window.isVisible())
        return false;
    return QApplication::activePopupWidget() == nullptr &&
           QApplication::activeModalWidget() == nullptr;
}

} // namespace

TStayOnTopKeeper::TStayOnTopKeeper(quorvane::ITimerFactory& timers,
                                   std::function<std::vector<QWidget*>()> windows,
                                   std::function<bool()> wanted)
    : m_windows(std::move(windows))
    , m_wanted(std::move(wanted))
    , m_timer(timers.CreateTimer())
    , m_stacking(std::make_unique<TStackingKeeper>()) {
    m_timer->SetOnTimer([this] { Apply(m_wanted()); });
    m_timer->SetInterval(kAssertPeriod);
    // The assertion may come up to half its period late: it then shares the wake-ups of a
    // running clock's 50 ms tick instead of waking the UI thread ten more times a second.
    m_timer->SetSlack(kAssertPeriod / 2);
    m_timer->SetEnabled(true);
}

TStayOnTopKeeper::~TStayOnTopKeeper() {
    m_timer->SetEnabled(false);
}

void TStayOnTopKeeper::Apply(bool onTop) {
    std::vector<QWidget*> raise;
    for (QWidget* window : m_windows())
        if (KeepOnTop(*window, onTop))
            raise.push_back(window);
    m_stacking->Raise(raise);
}

void TStayOnTopKeeper::KeepAsserting(bool keep) {
    m_timer->SetEnabled(keep);
}
