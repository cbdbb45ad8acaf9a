// SPDX-License-Identifier: GPL-3.0-or-later

#include "RemoteCommands.hpp"

#include "ShowDocument.hpp"
#include "TimeSplit.hpp"

#include <QGuiApplication>
#include <QJsonValue>
#include <QScreen>
#include <QStringList>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace quorvane {

namespace {

constexpr int kLongestMessage = 1000;
// Far more than any screen's name, as X and Wayland give them ("HDMI-1", "DP-2").
constexpr int kLongestScreenName = 256;

using Kind = TRemoteArgument::Kind;

constexpr std::array<TRemoteArgument, 1> kMessageArguments{{{"text", Kind::Text, kLongestMessage}}};
constexpr std::array<TRemoteArgument, 3> kTimeArguments{
    {{"start", Kind::Seconds, kLongestTime},
     {"warning", Kind::Seconds, kLongestTime},
     {"autoPause", Kind::Seconds, kLongestTime}}};
constexpr std::array<TRemoteArgument, 1> kScreenArguments{
    {{"name", Kind::Name, kLongestScreenName}}};
constexpr std::array<TRemoteArgument, 1> kSwitchArguments{{{"on", Kind::Flag, 0}}};
constexpr std::array<std::string_view, 1> kOscText{"text"};
constexpr std::array<std::string_view, 1> kOscStart{"start"};
constexpr std::array<std::string_view, 1> kOscName{"name"};
constexpr std::array<std::string_view, 1> kOscOn{"on"};
// A cue by its number or by its title; the title's limit is the one the show's own editor keeps.
constexpr std::array<TRemoteArgument, 2> kCueArguments{
    {{"number", Kind::Number, std::numeric_limits<int>::max()},
     {"title", Kind::Text, static_cast<int>(kLongestCueTitle)}}};
constexpr std::array<std::string_view, 2> kOscCue{"number", "title"};

template <TCommand TTimerEngine::*Action> bool ActionEnabled(const TRemoteTarget& target) {
    return (target.Engine.*Action).Enabled();
}

template <TCommand TTimerEngine::*Action>
void RunAction(const TRemoteTarget& target, const QJsonObject&) {
    (target.Engine.*Action).Execute();
}

// The overlay's command, which the engine carries as a reference.
bool ClearEnabled(const TRemoteTarget& target) {
    return target.Engine.MessageOverlay.actMessageClear.Enabled();
}

void RunClear(const TRemoteTarget& target, const QJsonObject&) {
    target.Engine.MessageOverlay.actMessageClear.Execute();
}

bool MessageEnabled(const TRemoteTarget& target) {
    const TTimerEngine& engine = target.Engine;
    // The operator can send only while the editor takes text and the display window shows.
    return engine.Controls.edtMessageText.Enabled() && engine.Display() &&
           engine.Display()->IsVisible();
}

void RunMessage(const TRemoteTarget& target, const QJsonObject& arguments) {
    TTimerEngine& engine = target.Engine;
    // Typed into the editor and sent, as the operator does it; the editor then gets back what the
    // operator had typed and not yet sent. Send takes the editor's text once, so the display keeps
    // the remote's message, and the text put back re-enables Send, which stays off while a message
    // shows.
    TTextEdit& editor = engine.Controls.edtMessageText;
    std::string unsent = editor.Text();
    editor.SetText(arguments.value(QLatin1String("text")).toString().toStdString());
    engine.actMessageSend.Execute();
    editor.SetText(std::move(unsent));
    if (engine.MessageOverlay.MessageShowing())
        engine.actMessageSend.SetEnabled(false);
}

bool TimesEnabled(const TRemoteTarget& target) {
    const TControls& c = target.Engine.Controls;
    return c.EdStartHours.Enabled() && c.EdWarnHours.Enabled() && c.EdAutoPauseHours.Enabled();
}

// The value has been checked: whole seconds from 0 to kLongestTime.
void TypeTime(TSpinEdit& hours, TSpinEdit& minutes, TSpinEdit& seconds, int value) {
    const TTimeSplit time = SplitSeconds(value);
    hours.SetText(std::to_string(time.Hours));
    minutes.SetText(std::to_string(time.Minutes));
    seconds.SetText(std::to_string(time.Seconds));
}

void RunTimes(const TRemoteTarget& target, const QJsonObject& arguments) {
    TControls& c = target.Engine.Controls;
    const auto typed = [&arguments](const char* name, TSpinEdit& h, TSpinEdit& m, TSpinEdit& s) {
        const QJsonValue value = arguments.value(QLatin1String(name));
        if (!value.isUndefined())
            TypeTime(h, m, s, static_cast<int>(value.toDouble()));
    };
    typed("start", c.EdStartHours, c.EdStartMinutes, c.EdStartSeconds);
    typed("warning", c.EdWarnHours, c.EdWarnMinutes, c.EdWarnSeconds);
    typed("autoPause", c.EdAutoPauseHours, c.EdAutoPauseMinutes, c.EdAutoPauseSeconds);
}

template <auto Control> bool ControlEnabled(const TRemoteTarget& target) {
    return (target.Engine.Controls.*Control).Enabled();
}

// A check box or check item set as the operator sets it: clicked when it is not as wanted, so
// what a click starts (full screen, fitting) follows.
template <TCheck TControls::*Check>
void RunSwitch(const TRemoteTarget& target, const QJsonObject& arguments) {
    TCheck& check = target.Engine.Controls.*Check;
    if (check.Checked() != arguments.value(QLatin1String("on")).toBool())
        check.Click();
}

// The stage effects' commands, which the engine carries as references.
bool BlackoutEnabled(const TRemoteTarget& target) {
    return target.Engine.actBlackout.Enabled();
}

// Blackout set as asked, never switched over: a command sent twice over a network leaves the
// display as the sender wanted it.
void RunBlackout(const TRemoteTarget& target, const QJsonObject& arguments) {
    if (arguments.value(QLatin1String("on")).toBool() != target.Engine.Blackout())
        target.Engine.actBlackout.Execute();
}

bool AttentionEnabled(const TRemoteTarget& target) {
    return target.Engine.actAttention.Enabled();
}

void RunAttention(const TRemoteTarget& target, const QJsonObject&) {
    target.Engine.actAttention.Execute();
}

QString ScreenName(const QJsonObject& arguments) {
    return arguments.value(QLatin1String("name")).toString();
}

// The menu offers the connected screens, "As Placed" and the chosen one, connected or not; a
// name the menu does not offer is most likely mistyped, and would leave the window as placed.
QString ScreenRefusal(const TRemoteTarget& target, const QJsonObject& arguments) {
    const QString name = ScreenName(arguments);
    if (name.isEmpty() || name.toStdString() == target.Engine.Controls.MnDisplayScreen.Text())
        return {};
    for (const TConnectedScreen& screen : ConnectedScreens())
        if (screen.Name == name)
            return {};
    return QStringLiteral("no screen named \"%1\" is connected").arg(name);
}

void RunScreen(const TRemoteTarget& target, const QJsonObject& arguments) {
    target.Engine.Controls.MnDisplayScreen.SetText(ScreenName(arguments).toStdString());
}

// ---- the show ---------------------------------------------------------------------------------

// The runner's own commands, as the operator's Previous, Next and Run Next buttons run them.
template <TCommand TShowRunner::*Action> bool RunnerEnabled(const TRemoteTarget& target) {
    TShowDocument* show = target.OpenShow();
    return show && (show->Runner().*Action).Enabled();
}

template <TCommand TShowRunner::*Action>
void RunRunner(const TRemoteTarget& target, const QJsonObject&) {
    if (TShowDocument* show = target.OpenShow())
        (show->Runner().*Action).Execute();
}

bool LoadEnabled(const TRemoteTarget& target) {
    return target.OpenShow() != nullptr;
}

// The cue the arguments name: by its number, or the first cue whose whole title is the one
// given, letters compared without case: a title typed on a controller's keypad or into a
// button's label rarely has the capitals of the show file.
std::optional<std::size_t> NamedCue(const TShow& show, const QJsonObject& arguments) {
    const QJsonValue number = arguments.value(QLatin1String("number"));
    if (!number.isUndefined())
        return show.IndexOfNumber(static_cast<std::size_t>(number.toDouble()));
    const QString title = arguments.value(QLatin1String("title")).toString();
    for (std::size_t i = 0; i < show.Count(); ++i)
        if (QString::fromStdString(show.Cues[i].Title).compare(title, Qt::CaseInsensitive) == 0)
            return i;
    return std::nullopt;
}

QString LoadRefusal(const TRemoteTarget& target, const QJsonObject& arguments) {
    const TShowDocument* show = target.OpenShow();
    if (!show || NamedCue(show->Show(), arguments))
        return {};
    const QJsonValue number = arguments.value(QLatin1String("number"));
    if (!number.isUndefined())
        return QStringLiteral("no cue is numbered %1").arg(static_cast<qint64>(number.toDouble()));
    return QStringLiteral("no cue is titled \"%1\"")
        .arg(arguments.value(QLatin1String("title")).toString());
}

void RunLoad(const TRemoteTarget& target, const QJsonObject& arguments) {
    TShowDocument* show = target.OpenShow();
    if (!show)
        return;
    if (const auto index = NamedCue(show->Show(), arguments))
        show->Runner().Load(*index);
}

const std::array<TRemoteCommand, 20> kCommands{{
    {"run",
     "/api/run",
     "/quorvane/run",
     {},
     {},
     ActionEnabled<&TTimerEngine::actRun>,
     RunAction<&TTimerEngine::actRun>,
     "the counter cannot run now"},
    {"pause",
     "/api/pause",
     "/quorvane/pause",
     {},
     {},
     ActionEnabled<&TTimerEngine::actPause>,
     RunAction<&TTimerEngine::actPause>,
     "the counter is not running"},
    {"setstart",
     "/api/setstart",
     "/quorvane/setstart",
     {},
     {},
     ActionEnabled<&TTimerEngine::actSetStartTime>,
     RunAction<&TTimerEngine::actSetStartTime>,
     "the start cannot be set while the counter runs"},
    {"jump",
     "/api/jump",
     "/quorvane/jump",
     {},
     {},
     ActionEnabled<&TTimerEngine::actJump>,
     RunAction<&TTimerEngine::actJump>,
     "jump works only while a count runs or is paused"},
    {"restart",
     "/api/restart",
     "/quorvane/restart",
     {},
     {},
     ActionEnabled<&TTimerEngine::actRestart>,
     RunAction<&TTimerEngine::actRestart>,
     "quick restart is off or the counter is stopped"},
    {"addminute",
     "/api/addminute",
     "/quorvane/addminute",
     {},
     {},
     ActionEnabled<&TTimerEngine::actAddMinute>,
     RunAction<&TTimerEngine::actAddMinute>,
     "a minute cannot be added now"},
    {"takeminute",
     "/api/takeminute",
     "/quorvane/takeminute",
     {},
     {},
     ActionEnabled<&TTimerEngine::actTakeMinute>,
     RunAction<&TTimerEngine::actTakeMinute>,
     "a minute cannot be taken now"},
    {"blackout", "/api/blackout", "/quorvane/blackout", kSwitchArguments, kOscOn, BlackoutEnabled,
     RunBlackout, "blackout cannot be switched now"},
    {"attention",
     "/api/attention",
     "/quorvane/attention",
     {},
     {},
     AttentionEnabled,
     RunAttention,
     "the attention blink cannot start now"},
    {"message", "/api/message", "/quorvane/message", kMessageArguments, kOscText, MessageEnabled,
     RunMessage, "a message is showing or the display window is hidden"},
    {"message/clear",
     "/api/message/clear",
     "/quorvane/message/clear",
     {},
     {},
     ClearEnabled,
     RunClear,
     "no message is showing"},
    {"times", "/api/times", "/quorvane/start", kTimeArguments, kOscStart, TimesEnabled, RunTimes,
     "the time editors are disabled"},
    {"screen", "/api/screen", "/quorvane/screen", kScreenArguments, kOscName,
     ControlEnabled<&TControls::MnDisplayScreen>, RunScreen, "the screen cannot be chosen now",
     ScreenRefusal},
    {"fullscreen", "/api/fullscreen", "/quorvane/fullscreen", kSwitchArguments, kOscOn,
     ControlEnabled<&TControls::MnFullScreen>, RunSwitch<&TControls::MnFullScreen>,
     "full screen cannot be switched now"},
    {"fittime", "/api/fittime", "/quorvane/fittime", kSwitchArguments, kOscOn,
     ControlEnabled<&TControls::cbFitTime>, RunSwitch<&TControls::cbFitTime>,
     "fitting the time cannot be switched now"},
    {"fitmessage", "/api/fitmessage", "/quorvane/fitmessage", kSwitchArguments, kOscOn,
     ControlEnabled<&TControls::cbFitMessage>, RunSwitch<&TControls::cbFitMessage>,
     "fitting the message cannot be switched now"},
    {"next",
     "/api/next",
     "/quorvane/next",
     {},
     {},
     RunnerEnabled<&TShowRunner::actNext>,
     RunRunner<&TShowRunner::actNext>,
     "there is no next cue",
     nullptr,
     true},
    {"previous",
     "/api/previous",
     "/quorvane/previous",
     {},
     {},
     RunnerEnabled<&TShowRunner::actPrevious>,
     RunRunner<&TShowRunner::actPrevious>,
     "there is no previous cue",
     nullptr,
     true},
    {"runnext",
     "/api/runnext",
     "/quorvane/runnext",
     {},
     {},
     RunnerEnabled<&TShowRunner::actRunNext>,
     RunRunner<&TShowRunner::actRunNext>,
     "there is no next cue",
     nullptr,
     true},
    {"load", "/api/load", "/quorvane/load", kCueArguments, kOscCue, LoadEnabled, RunLoad,
     "no show is open", LoadRefusal, true, true},
}};

template <typename Key> const TRemoteCommand* Find(std::string_view wanted, Key key) {
    for (const TRemoteCommand& command : kCommands)
        if (command.*key == wanted)
            return &command;
    return nullptr;
}

QString Name(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// Characters a one-line text must not hold: control characters and the line and paragraph
// separators break it into lines, and the direction controls reorder what follows them, so that
// a label shows other words than it was sent.
bool BreaksTheLine(char16_t ch) {
    return ch < 32 || ch == 127 || ch == u'\u2028' || ch == u'\u2029' || ch == u'\u061C' ||
           ch == u'\u200E' || ch == u'\u200F' || (ch >= u'\u202A' && ch <= u'\u202E') ||
           (ch >= u'\u2066' && ch <= u'\u2069');
}

// Why the value cannot be the argument, or nothing when it can.
QString ArgumentError(const TRemoteArgument& argument, const QJsonValue& value) {
    const QString name = Name(argument.Name);
    if (argument.Type == Kind::Seconds) {
        const double seconds = value.toDouble(-1.0);
        if (!value.isDouble() || std::floor(seconds) != seconds || seconds < 0 ||
            seconds > argument.Maximum)
            return QStringLiteral("\"%1\" must be whole seconds from 0 to %2")
                .arg(name)
                .arg(argument.Maximum);
        return {};
    }
    if (argument.Type == Kind::Number) {
        const double number = value.toDouble(0.0);
        if (!value.isDouble() || std::floor(number) != number || number < 1 ||
            number > argument.Maximum)
            return QStringLiteral("\"%1\" must be a whole number from 1 to %2")
                .arg(name)
                .arg(argument.Maximum);
        return {};
    }
    if (argument.Type == Kind::Flag) {
        if (!value.isBool())
            return QStringLiteral("\"%1\" must be true or false").arg(name);
        return {};
    }
    if (!value.isString())
        return QStringLiteral("\"%1\" must be a text").arg(name);
    const QString text = value.toString();
    if (text.toUcs4().size() > argument.Maximum)
        return QStringLiteral("\"%1\" must be at most %2 characters")
            .arg(name)
            .arg(argument.Maximum);
    for (const QChar ch : text)
        if (BreaksTheLine(ch.unicode()))
            return QStringLiteral("\"%1\" must be one line without control characters").arg(name);
    if (argument.Type == Kind::Text && text.trimmed().isEmpty())
        return QStringLiteral("\"%1\" must not be empty").arg(name);
    return {};
}

} // namespace

QList<TConnectedScreen> ConnectedScreens() {
    QList<TConnectedScreen> connected;
    if (!qGuiApp)
        return connected;
    for (const QScreen* screen : QGuiApplication::screens())
        connected.push_back({screen->name(), screen->size().width(), screen->size().height()});
    return connected;
}

std::span<const TRemoteCommand> RemoteCommands() {
    return kCommands;
}

const TRemoteCommand* RemoteCommandNamed(std::string_view name) {
    return Find(name, &TRemoteCommand::Name);
}

const TRemoteCommand* RemoteCommandAtPath(std::string_view path) {
    return Find(path, &TRemoteCommand::HttpPath);
}

const TRemoteCommand* RemoteCommandAtOscAddress(std::string_view address) {
    return Find(address, &TRemoteCommand::OscAddress);
}

TShowDocument* TRemoteTarget::OpenShow() const {
    return Show && Show->IsOpen() ? Show : nullptr;
}

TRemoteAnswer RunRemoteCommand(const TRemoteTarget& target, const TRemoteCommand& command,
                               const QJsonObject& arguments) {
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        const TRemoteArgument* found = nullptr;
        for (const TRemoteArgument& argument : command.Arguments)
            if (Name(argument.Name) == it.key())
                found = &argument;
        if (!found)
            return {400, QStringLiteral("unknown field \"%1\"").arg(it.key())};
        const QString error = ArgumentError(*found, it.value());
        if (!error.isEmpty())
            return {400, error};
    }
    if (command.OneOf) {
        QStringList names;
        for (const TRemoteArgument& argument : command.Arguments)
            names << QLatin1Char('"') + Name(argument.Name) + QLatin1Char('"');
        if (arguments.size() != 1)
            return {400,
                    QStringLiteral("give exactly one of %1").arg(names.join(QStringLiteral(", ")))};
    } else {
        // Times not given stay as they are; any other argument is what the command is for.
        for (const TRemoteArgument& argument : command.Arguments)
            if (argument.Type != Kind::Seconds && !arguments.contains(Name(argument.Name)))
                return {400, QStringLiteral("\"%1\" is missing").arg(Name(argument.Name))};
    }
    if (command.NeedsShow && !target.OpenShow())
        return {409, QStringLiteral("no show is open")};
    if (!command.Enabled(target))
        return {409, QString::fromUtf8(command.DisabledReason)};
    if (command.Refusal) {
        QString refusal = command.Refusal(target, arguments);
        if (!refusal.isEmpty())
            return {409, std::move(refusal)};
    }
    command.Run(target, arguments);
    return {};
}

} // namespace quorvane
