// SPDX-License-Identifier: GPL-3.0-or-later

#include "TMidiDispatcher.hpp"

#include "MidiParser.hpp"
#include "TimerEngine.hpp"

#include <QJsonObject>
#include <algorithm>
#include <charconv>

namespace quorvane {

namespace {

// As many as the input's queue holds: more cannot come between two drains.
constexpr std::size_t kMostWaiting = 256;

// A cue number the show has: a whole number from 1. MSC's "3.5" names no cue of a show.
std::optional<int> WholeCue(std::string_view text) {
    // Nine digits at most keeps the value below int's maximum, so from_chars cannot overflow;
    // "3.5" fails the digit check, and "0" passes it but is refused below.
    if (text.empty() || text.size() > 9 ||
        !std::ranges::all_of(text, [](char ch) { return ch >= '0' && ch <= '9'; }))
        return std::nullopt;
    int number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number >= 1 ? std::optional<int>(number) : std::nullopt;
}

} // namespace

TMidiDispatcher::TMidiDispatcher(TRemoteTarget target)
    : m_target(target) {}

void TMidiDispatcher::SetShowControl(bool on, int device) {
    m_showControl = on;
    m_device = device;
}

void TMidiDispatcher::Dispatch(const TMidiEvent& event) {
    // A command may process pending events and so call Dispatch again; such events are queued
    // instead of running inside it, and past kMostWaiting they are dropped without notice.
    if (m_busy) {
        if (m_waiting.size() < kMostWaiting)
            m_waiting.push_back(event);
        return;
    }
    m_busy = true;
    Carry(event);
    while (!m_waiting.empty()) {
        // Copied out and popped before Carry, since Carry may re-enter Dispatch and push onto the
        // deque.
        const TMidiEvent next = m_waiting.front();
        m_waiting.pop_front();
        Carry(next);
    }
    m_busy = false;
}

void TMidiDispatcher::Carry(const TMidiEvent& event) {
    if (const auto* trigger = std::get_if<TMidiTrigger>(&event)) {
        // While learning, triggers never reach the map, so a learned key does not also fire its
        // old command.
        if (m_learner) {
            // Taken before it is called: the learner usually ends the learning.
            const TLearner learner = m_learner;
            learner(*trigger);
            return;
        }
        if (const auto fired = m_map.Find(*trigger))
            Fire(*fired);
    } else if (const auto* control = std::get_if<TShowControl>(&event)) {
        // ShowControlFor matches the message's device ID against m_device, where -1 answers any.
        if (m_showControl && ShowControlFor(*control, m_device))
            ShowControl(*control);
    } else if (const auto* timecode = std::get_if<TTimecodeEvent>(&event)) {
        // Timecode is dropped until a sink is set.
        if (m_timecode)
            m_timecode(*timecode);
    }
}

void TMidiDispatcher::Fire(const TMidiMap::TFired& fired) {
    switch (fired.Command) {
    case MidiCommand::Blackout:
        // A key switches it over; the command itself sets it as asked.
        Run("blackout", {{QStringLiteral("on"), !m_target.Engine.Blackout()}});
        break;
    case MidiCommand::LoadCue:
        Run("load", {{QStringLiteral("number"), fired.Cue}});
        break;
    default:
        Run(MidiCommandRemoteName(fired.Command));
        break;
    }
}

void TMidiDispatcher::ShowControl(const TShowControl& message) {
    switch (message.Command) {
    case ShowControlCommand::Go: {
        const std::string_view cue = message.CueText();
        // A GO without a cue number runs the next cue.
        if (cue.empty()) {
            Run("runnext");
            break;
        }
        const std::optional<int> number = WholeCue(cue);
        if (!number) {
            // Set directly, because no command runs that would set or clear it.
            m_refusal =
                QStringLiteral("GO %1: the show's cues are numbered 1, 2, 3…")
                    .arg(QString::fromLatin1(cue.data(), static_cast<qsizetype>(cue.size())));
            break;
        }
        // "run" follows only a load that succeeded: "GO 4" in a show without cue 4 gets 409 from
        // LoadRefusal, the run is skipped and m_refusal reads "no cue is numbered 4".
        if (Run("load", {{QStringLiteral("number"), *number}}))
            Run("run");
        break;
    }
    case ShowControlCommand::Stop:
        Run("pause");
        break;
    case ShowControlCommand::Resume:
        Run("run");
        break;
    case ShowControlCommand::Reset:
        Run("setstart");
        break;
    }
}

bool TMidiDispatcher::Run(std::string_view name, const QJsonObject& arguments) {
    const TRemoteCommand* command = RemoteCommandNamed(name);
    // An unknown name returns false and leaves m_refusal as it was.
    if (!command)
        return false;
    const TRemoteAnswer answer = RunRemoteCommand(m_target, *command, arguments);
    // Cleared on success, so it always describes the latest command that ran through the table.
    m_refusal = answer.Status == 200 ? QString() : answer.Error;
    return answer.Status == 200;
}

} // namespace quorvane
