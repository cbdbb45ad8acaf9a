// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "RemoteAnswer.hpp"
#include "TimerEngine.hpp"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <span>
#include <string_view>

namespace quorvane {

class TShowDocument;
class TTimecodeFollower;
struct TTimecodeSettings;
struct TMidiSettings;

// What remote commands act on: the engine, and the show document when the program has one. It
// converts from the engine alone, for a remote without shows.
struct TRemoteTarget {
    TRemoteTarget(TTimerEngine& engine, TShowDocument* show = nullptr)
        : Engine(engine)
        , Show(show) {}
    TTimerEngine& Engine;
    TShowDocument* Show;
    // The incoming timecode and its settings, read for the state; none for a remote without.
    const TTimecodeFollower* Timecode = nullptr;
    const TTimecodeSettings* TimecodeSettings = nullptr;
    // MIDI's map and ports, read for the state.
    const TMidiSettings* MidiSettings = nullptr;

    // The show document when a show is open, null otherwise.
    TShowDocument* OpenShow() const;
};

// One argument of a remote command, with its limits.
struct TRemoteArgument {
    enum class Kind {
        Text,    // one line, not empty
        Name,    // one line, which may be empty
        Seconds, // whole seconds
        Flag,    // true or false; over OSC also the integers 1 and 0
        Number,  // a whole number from 1 to Maximum
    };
    std::string_view Name;
    Kind Type;
    int Maximum; // seconds, numbers: the largest value; texts: the most characters; flags: unused
};

// One remote command, the same over HTTP, WebSocket and OSC.
struct TRemoteCommand {
    std::string_view Name;       // the WebSocket command and the key in the state's "commands"
    std::string_view HttpPath;   // POST only
    std::string_view OscAddress; // its OSC arguments are `OscArguments`, in order
    std::span<const TRemoteArgument> Arguments;
    std::span<const std::string_view> OscArguments;
    // Whether the operator's own control for it is enabled now.
    bool (*Enabled)(const TRemoteTarget& target);
    // Runs it as the operator's action; the arguments have been checked.
    void (*Run)(const TRemoteTarget& target, const QJsonObject& arguments);
    const char* DisabledReason;
    // Why the command cannot take these (checked) arguments now, when it cannot; null for the
    // commands that take whatever passes the argument check.
    QString (*Refusal)(const TRemoteTarget& target, const QJsonObject& arguments) = nullptr;
    // A command of the show: refused with its own reason while no show is open.
    bool NeedsShow = false;
    // Exactly one of the arguments is given, whichever names the thing best for the caller;
    // over OSC the one argument goes to the first of `OscArguments` that takes its type.
    bool OneOf = false;
};

std::span<const TRemoteCommand> RemoteCommands();
const TRemoteCommand* RemoteCommandNamed(std::string_view name);
const TRemoteCommand* RemoteCommandAtPath(std::string_view path);
const TRemoteCommand* RemoteCommandAtOscAddress(std::string_view address);

// The names of the connected screens, as the windowing system names them and the "Display
// Screen" menu lists them, with their sizes; none without a graphical application.
struct TConnectedScreen {
    QString Name;
    int Width = 0;
    int Height = 0;
};
QList<TConnectedScreen> ConnectedScreens();

// Checks `arguments` (every key must be one of the command's, every value of its kind and in its
// range) and, when the command is enabled, runs it: 200, 400 or 409.
TRemoteAnswer RunRemoteCommand(const TRemoteTarget& target, const TRemoteCommand& command,
                               const QJsonObject& arguments);

} // namespace quorvane
