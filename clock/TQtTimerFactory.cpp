// SPDX-License-Identifier: GPL-3.0-or-later

#include "TQtTimerFactory.hpp"

namespace {

class TQtTimer : public quorvane::ITimer {
public:
    // No parent, so the returned unique_ptr owns the timer; the shared group lets the timers of
    // one factory share wake-ups.
    explicit TQtTimer(std::shared_ptr<TThreadedTimer::Group> group)
        : m_timer(nullptr, std::move(group)) {}

    bool Enabled() const override { return m_timer.Enabled(); }
    void SetEnabled(bool enabled) override { m_timer.SetEnabled(enabled); }
    int Interval() const override { return m_timer.Interval(); }
    void SetInterval(int milliseconds) override { m_timer.SetInterval(milliseconds); }
    // The handler replaces any earlier one; an exception escaping it is discarded by the timer.
    void SetOnTimer(std::function<void()> handler) override {
        m_timer.OnTimer = std::move(handler);
    }
    void SetSlack(int milliseconds) override { m_timer.SetSlack(milliseconds); }

private:
    TThreadedTimer m_timer;
};

} // namespace

std::unique_ptr<quorvane::ITimer> TQtTimerFactory::CreateTimer() {
    // Each timer holds a share of the group, which keeps the group alive while any of its timers
    // lives, even past the factory.
    return std::make_unique<TQtTimer>(m_group);
}
