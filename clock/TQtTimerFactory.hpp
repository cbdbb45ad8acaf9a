// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TThreadedTimer.hpp"
#include "Timer.hpp"

#include <memory>

// Gives the engine timers that deliver on the Qt UI thread; they share their wake-ups where
// their slack allows.
class TQtTimerFactory : public quorvane::ITimerFactory {
public:
    std::unique_ptr<quorvane::ITimer> CreateTimer() override;

private:
    std::shared_ptr<TThreadedTimer::Group> m_group = std::make_shared<TThreadedTimer::Group>();
};
