// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

// A periodic timer delivering its events on the UI thread.
//
// Events keep a fixed schedule: in an uninterrupted run the n-th event falls due at the enable
// time + n × Interval, so a slow handler or a late dispatch does not push later events back. When
// the UI thread was blocked for more than a period, one event fires and the schedule resumes at
// the next due time, without a burst of catch-up events. Enabling a disabled timer restarts the
// period; disabling drops an event already on its way; an exception escaping the handler is
// discarded. UI thread only.
//
// Timers of one group share wake-ups: a timer given a `Slack` fires at its due time only when
// another timer of its group fires then or within the slack after it, and otherwise when the slack
// has run out. Its events are never early, at most `Slack` late, and its schedule stays fixed.
class TThreadedTimer : public QObject {
public:
    // The timers that share wake-ups with each other.
    class Group {
    private:
        friend class TThreadedTimer;
        std::vector<TThreadedTimer*> m_members;
    };

    using Clock = std::chrono::steady_clock;
    // Where the timer reads the time: the steady clock, or one a test steps. Qt's timer still
    // brings the wake-ups, after as long as this clock says is left.
    using Now = std::function<Clock::time_point()>;

    explicit TThreadedTimer(QObject* parent = nullptr, std::shared_ptr<Group> group = nullptr,
                            Now now = &Clock::now);
    ~TThreadedTimer() override;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    int Interval() const { return m_interval; }
    void SetInterval(int milliseconds);
    // How late an event may come to share a wake-up with another timer of the group, in
    // milliseconds; less than the interval. 0, the default, keeps the events on time.
    int Slack() const { return m_slack; }
    void SetSlack(int milliseconds);
    // When the next event falls due, slack not counted; kept while disabled, and replaced when
    // the timer is enabled again.
    Clock::time_point Due() const { return m_due; }
    bool AllowZero = false;
    std::function<void()> OnTimer;

private:
    void Arm();
    void Fire();
    // Fires the other timers of the group whose events are due and may come late.
    void FireDueCompanions();
    Clock::duration SlackTime() const;

    QTimer* m_timer;
    std::shared_ptr<Group> m_group;
    Now m_now;
    bool m_enabled = false;
    int m_interval = 1000;
    int m_slack = 0;
    Clock::time_point m_due;
};
