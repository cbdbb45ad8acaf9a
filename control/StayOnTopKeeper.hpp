// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace quorvane {
class ITimer;
class ITimerFactory;
} // namespace quorvane
class TStackingKeeper;

// Keeps the program's windows above all others while "Stay On Top" is ticked: applies the
// topmost state to each window and re-asserts it ten times a second, so that a window that came
// up since goes back under them. A modal box stops the re-asserting while it is open, or it
// would be pushed under the windows it belongs to. UI thread only.
class TStayOnTopKeeper {
public:
    // `windows` lists the windows to keep on top, the lowest first; `wanted` tells whether they
    // are to be on top at the moment.
    TStayOnTopKeeper(quorvane::ITimerFactory& timers,
                     std::function<std::vector<QWidget*>()> windows, std::function<bool()> wanted);
    ~TStayOnTopKeeper();
    TStayOnTopKeeper(const TStayOnTopKeeper&) = delete;
    TStayOnTopKeeper& operator=(const TStayOnTopKeeper&) = delete;

    // Sets the windows' topmost state, and raises those already on top when it changed nothing.
    void Apply(bool onTop);
    // Starts or stops the re-asserting.
    void KeepAsserting(bool keep);
    quorvane::ITimer& Timer() { return *m_timer; }

private:
    std::function<std::vector<QWidget*>()> m_windows;
    std::function<bool()> m_wanted;
    std::unique_ptr<quorvane::ITimer> m_timer;
    std::unique_ptr<TStackingKeeper> m_stacking;
};
