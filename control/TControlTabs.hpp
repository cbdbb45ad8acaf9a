// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TBinder.hpp"
#include "TimerEngine.hpp"

class IDialogs;
class QWidget;

// Builds the control window's five tabs of settings into their pages, each widget named as the
// engine's control it is bound to. What the widgets run goes through `run`, which reports what
// escapes it; nothing built keeps a reference to this builder.
class TControlTabs {
public:
    TControlTabs(quorvane::TTimerEngine& engine, const TBinder& binder, IDialogs& dialogs,
                 TBinder::TOperatorRun run);

    void BuildTimesTab(QWidget* page);
    void BuildColoursTab(QWidget* page);
    void BuildOptionsTab(QWidget* page);
    void BuildSoundTab(QWidget* page);
    void BuildMessageTab(QWidget* page);

private:
    quorvane::TTimerEngine& m_engine;
    const TBinder& m_binder;
    IDialogs& m_dialogs;
    TBinder::TOperatorRun m_run;
};
