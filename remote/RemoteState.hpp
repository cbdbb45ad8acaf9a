// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "RemoteCommands.hpp"
#include "TimerEngine.hpp"

#include <QJsonObject>
#include <QString>

namespace quorvane {

// "#RRGGBB" of a 0x00BBGGRR colour.
QString ColourText(Colour colour);

// What the windows show, as the remote's JSON: the time text, the count and its times, the mode,
// the state, colours, the digits' display mode and flash phase, the operator's blackout and
// attention blink, the message, the pie, the display window's screen settings with the connected
// screens, which remote commands are enabled, and the open show with its cues (null without
// one). A function of the engine's state, the show and the connected screens; the sequence
// number is the server's and is added by it. Reading the show's offset reads the clock.
QJsonObject RemoteStateJson(const TRemoteTarget& target);

// The open show as the state's "show": null without one.
QJsonValue RemoteShowJson(TShowDocument* show);

} // namespace quorvane
