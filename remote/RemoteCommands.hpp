#pragma once

#include "TimerEngine.hpp"

#include <QJsonObject>
#include <QString>
#include <span>
#include <string_view>

namespace quorvane {

// One argument of a remote command: a text or whole seconds, with its limits.
struct TRemoteArgument {
    enum class Kind { Text, Seconds };
    std::string_view Name;
    Kind Type;
    int Maximum; // seconds: the largest value; text: the most characters
};

// One remote command, the same over HTTP, WebSocket and OSC.
struct TRemoteCommand {
    std::string_view Name;       // the WebSocket command and the key in the state's "commands"
    std::string_view HttpPath;   // POST only
    std::string_view OscAddress; // its OSC arguments are `OscArguments`, in order
    std::span<const TRemoteArgument> Arguments;
    std::span<const std::string_view> OscArguments;
    // Whether the operator's own control for it is enabled now.
    bool (*Enabled)(const TTimerEngine& engine);
    // Runs it as the operator's action; the arguments have been checked.
    void (*Run)(TTimerEngine& engine, const QJsonObject& arguments);
    const char* DisabledReason;
};

std::span<const TRemoteCommand> RemoteCommands();
const TRemoteCommand* RemoteCommandNamed(std::string_view name);
const TRemoteCommand* RemoteCommandAtPath(std::string_view path);
const TRemoteCommand* RemoteCommandAtOscAddress(std::string_view address);

// The answer to a command, as HTTP status codes: 200 done, 400 bad arguments, 409 disabled.
struct TRemoteAnswer {
    int Status = 200;
    QString Error;
};

// Checks `arguments` (every key must be one of the command's, every value of its kind and in its
// range) and, when the command is enabled, runs it.
TRemoteAnswer RunRemoteCommand(TTimerEngine& engine, const TRemoteCommand& command,
                               const QJsonObject& arguments);

} // namespace quorvane
