// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TimerEngine.hpp"

#include <QJsonObject>
#include <QString>

namespace quorvane {

// "#RRGGBB" of a 0x00BBGGRR colour.
QString ColourText(Colour colour);

// What the windows show, as the remote's JSON: the time text, the count and its times, the mode,
// the state, colours, the digits' display mode and flash phase, the operator's blackout and
// attention blink, the message, the pie, the display window's screen settings with the connected
// screens, and which remote commands are enabled. A function of the engine's state and the
// connected screens; the sequence number is the server's and is added by it.
QJsonObject RemoteStateJson(const TTimerEngine& engine);

} // namespace quorvane
