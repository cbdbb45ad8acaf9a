// SPDX-License-Identifier: GPL-3.0-or-later

#include "TThreadedTimer.hpp"

#include <QTimer>
#include <algorithm>

TThreadedTimer::TThreadedTimer(QObject* parent, std::shared_ptr<Group> group, Now now)
    : QObject(parent)
    , m_timer(new QTimer(this))
    , m_group(std::move(group))
    , m_now(std::move(now)) {
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] {
        Fire();
        FireDueCompanions();
    });
    if (m_group)
        m_group->m_members.push_back(this);
}

TThreadedTimer::~TThreadedTimer() {
    m_timer->stop();
    if (m_group)
        std::erase(m_group->m_members, this);
}

void TThreadedTimer::SetEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (enabled) {
        m_due = m_now() + std::chrono::milliseconds(m_interval);
        Arm();
    } else {
        m_timer->stop();
    }
}

void TThreadedTimer::SetInterval(int milliseconds) {
    if (milliseconds == m_interval)
        return;
    const bool was = m_enabled;
    SetEnabled(false);
    m_interval = milliseconds;
    SetEnabled(was);
}

void TThreadedTimer::SetSlack(int milliseconds) {
    m_slack = std::max(milliseconds, 0);
    if (m_enabled)
        Arm();
}

TThreadedTimer::Clock::duration TThreadedTimer::SlackTime() const {
    // Never a whole period late: the next event would fall due before this one came.
    return std::chrono::milliseconds(std::clamp(m_slack, 0, std::max(m_interval - 1, 0)));
}

void TThreadedTimer::Arm() {
    if (!m_enabled || (m_interval <= 0 && !AllowZero))
        return;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_due + SlackTime() - m_now());
    m_timer->start(static_cast<int>(std::max<long long>(0, wait.count())));
}

void TThreadedTimer::Fire() {
    // Also reached before the slack has run out, when a companion fires.
    m_timer->stop();
    if (!m_enabled)
        return;
    // The next due time is the first point of the schedule still ahead of us; points that the UI
    // thread missed while it was blocked are skipped, not replayed.
    const auto period = std::chrono::milliseconds(std::max(m_interval, 0));
    const auto now = m_now();
    if (period.count() > 0) {
        m_due += period;
        if (m_due <= now)
            m_due += period * ((now - m_due) / period + 1);
    } else {
        m_due = now;
    }
    if (OnTimer) {
        try {
            OnTimer();
        } catch (...) {
            // A timer event has no one to report to; the next event runs normally.
        }
    }
    if (m_enabled && !m_timer->isActive())
        Arm();
}

void TThreadedTimer::FireDueCompanions() {
    if (!m_group)
        return;
    // A handler may create or destroy timers: each member is looked up again before it fires.
    const std::shared_ptr<Group> group = m_group;
    const std::vector<TThreadedTimer*> members = group->m_members;
    for (TThreadedTimer* member : members) {
        if (member == this || std::find(group->m_members.begin(), group->m_members.end(), member) ==
                                  group->m_members.end())
            continue;
        if (member->m_enabled && member->m_slack > 0 && member->m_timer->isActive() &&
            member->m_due <= member->m_now())
            member->Fire();
    }
}
