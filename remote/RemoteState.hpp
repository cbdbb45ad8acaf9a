// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "RemoteCommands.hpp"
#include "TimerEngine.hpp"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <cstdint>

namespace quorvane {

class TShowRunner;

// The show's "cues" as last built, with the runner and revision they were built from. The list
// is published on every tick of a running cue and rarely changes; built again only when the
// runner's revision moves, it is also the same shared array each time, which the server's
// comparison of the old state with the new one then passes over at once. UI thread only.
class TCueListCache {
public:
    QJsonArray Cues(const TShowRunner& runner);

private:
    const TShowRunner* m_runner = nullptr;
    std::uint64_t m_revision = 0;
    QJsonArray m_cues;
};

// "#RRGGBB" of a 0x00BBGGRR colour.
QString ColourText(Colour colour);

// What the windows show, as the remote's JSON: the time text, the count and its times, the mode,
// the state, colours, the digits' display mode and flash phase, the operator's blackout and
// attention blink, the message, the pie, the display window's screen settings with the connected
// screens, which remote commands are enabled, and the open show with its cues (null without
// one). A function of the engine's state, the show and the connected screens; the sequence
// number is the server's and is added by it. Reading the show's offset reads the clock. With
// `cues`, the show's cue list comes from it.
QJsonObject RemoteStateJson(const TRemoteTarget& target, TCueListCache* cues = nullptr);

// The open show as the state's "show": null without one.
// The incoming timecode and how it is set up: its source, "running", "stopped" (held after it
// stopped) or "none" (nothing came yet), the newest value and its rate, the target the count
// ends at; the settings are read here and set only in the program.
QJsonObject RemoteTimecodeJson(const TTimecodeFollower* follower,
                               const TTimecodeSettings* settings);

// MIDI's settings: whether it is on, the port read besides the virtual one, show control and its
// device ("any" or the number), and each command's binding as its text, null when unmapped.
QJsonObject RemoteMidiJson(const TMidiSettings* settings);

QJsonValue RemoteShowJson(TShowDocument* show, TCueListCache* cues = nullptr);

} // namespace quorvane
