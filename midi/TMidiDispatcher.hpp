// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "MidiMap.hpp"
#include "RemoteCommands.hpp"

#include <QString>
#include <deque>
#include <functional>

namespace quorvane {

// Carries out what MIDI asks: a trigger fires its command of the map, show control runs the
// show's commands, and timecode goes to the sink. Every command runs through the remote's table,
// so MIDI obeys the rules the operator's keys obey: a command that is disabled now does nothing.
// Events that arrive while a command runs (it may process pending events) wait their turn, so
// no command runs inside another. UI thread only.
class TMidiDispatcher {
public:
    using TLearner = std::function<void(const TMidiTrigger&)>;

    explicit TMidiDispatcher(TRemoteTarget target);

    void SetMap(const TMidiMap& map) { m_map = map; }
    const TMidiMap& Map() const { return m_map; }
    // Whether show control is answered, and the device ID answered besides "all devices"
    // (-1: any).
    void SetShowControl(bool on, int device);
    void SetTimecodeSink(TTimecodeSink sink) { m_timecode = std::move(sink); }
    // While a learner is set, a trigger goes to it instead of firing a command.
    void SetLearner(TLearner learner) { m_learner = std::move(learner); }
    bool Learning() const { return static_cast<bool>(m_learner); }

    void Dispatch(const TMidiEvent& event);

    // Why the last command MIDI sent was not carried out; empty when it was.
    const QString& LastRefusal() const { return m_refusal; }

private:
    void Carry(const TMidiEvent& event);
    void Fire(const TMidiMap::TFired& fired);
    void ShowControl(const TShowControl& message);
    bool Run(std::string_view name, const QJsonObject& arguments = {});

    TRemoteTarget m_target;
    TMidiMap m_map;
    bool m_showControl = true;
    int m_device = -1;
    TTimecodeSink m_timecode;
    TLearner m_learner;
    QString m_refusal;
    bool m_busy = false;
    std::deque<TMidiEvent> m_waiting;
};

} // namespace quorvane
