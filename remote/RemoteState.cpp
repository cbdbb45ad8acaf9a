// SPDX-License-Identifier: GPL-3.0-or-later

#include "RemoteState.hpp"

#include "CueTimeText.hpp"
#include "MidiSettings.hpp"
#include "RemoteCommands.hpp"
#include "ShowDocument.hpp"
#include "TimecodeFollower.hpp"
#include "TimecodeSettings.hpp"

#include <QJsonArray>

namespace quorvane {

namespace {

// Every text in the state from the engine, the show or the settings goes through TextShownFor
// before it becomes a QString.
QString FromBytes(const std::string& text) {
    return QString::fromStdString(TextShownFor(text));
}

// An out-of-range enum value falls past the switch and is reported as "stopped"; the two functions
// below fall back to their first name in the same way.
const char* StateName(CounterState state) {
    switch (state) {
    case CounterState::Stopped:
        return "stopped";
    case CounterState::Running:
        return "running";
    case CounterState::Paused:
        return "paused";
    case CounterState::Warning:
        return "warning";
    case CounterState::Expired:
        return "expired";
    }
    return "stopped";
}

const char* DisplayModeName(DisplayMode mode) {
    switch (mode) {
    case DisplayMode::SteadyOn:
        return "steady";
    case DisplayMode::Blanked:
        return "blanked";
    case DisplayMode::Flashing:
        return "flashing";
    }
    return "steady";
}

const char* EndActionName(CueEndAction action) {
    switch (action) {
    case CueEndAction::None:
        return "none";
    case CueEndAction::LoadNext:
        return "loadnext";
    case CueEndAction::RunNext:
        return "runnext";
    }
    return "none";
}

// A time on the schedule's scale as the clock on the wall shows it: past midnight the scale
// goes on counting, the clock starts again.
QJsonValue ClockTime(std::optional<std::int64_t> seconds) {
    if (!seconds)
        return QJsonValue::Null;
    // Folds the way ClockValue does in the report: a time one day and 30 seconds into the schedule
    // shows 30 seconds past midnight.
    const auto ofDay =
        static_cast<std::int32_t>((*seconds % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay);
    return QString::fromStdString(TimeOfDayText(ofDay));
}

// A missing value becomes JSON null rather than 0.
QJsonValue Seconds(std::optional<std::int32_t> seconds) {
    return seconds ? QJsonValue(*seconds) : QJsonValue(QJsonValue::Null);
}

// No index gives 0; otherwise the number comes from CueNumber.
qint64 NumberOf(std::optional<std::size_t> index) {
    return index ? static_cast<qint64>(CueNumber(*index)) : 0;
}

// The cues with their schedule and actual times, as the state's "show.cues".
QJsonArray CueList(const TShowRunner& runner) {
    const TShow& show = runner.Show();
    // The schedule and the actual times may be shorter than the cue list; the guards below give
    // such cues no slot and empty times, so their fields come out null.
    const std::vector<std::optional<TCueSlot>> schedule = ScheduleOf(show);
    const std::vector<TActualTimes>& actual = runner.Actual();
    QJsonArray cues;
    for (std::size_t i = 0; i < show.Count(); ++i) {
        const TCue& cue = show.Cues[i];
        const std::optional<TCueSlot>& slot = i < schedule.size() ? schedule[i] : std::nullopt;
        const TActualTimes times = i < actual.size() ? actual[i] : TActualTimes{};
        QJsonObject json;
        json[QLatin1String("number")] = static_cast<qint64>(CueNumber(i));
        json[QLatin1String("title")] = FromBytes(cue.Title);
        json[QLatin1String("speaker")] = FromBytes(cue.Speaker);
        // A cue that does not count for its duration reports null here rather than its stored
        // Duration.
        json[QLatin1String("duration")] =
            CountsForItsDuration(cue) ? QJsonValue(cue.Duration) : QJsonValue(QJsonValue::Null);
        json[QLatin1String("endsAt")] =
            cue.EndsAt ? ClockTime(*cue.EndsAt) : QJsonValue(QJsonValue::Null);
        // Only in shows that use timecode, so that the others' cues stay as they were.
        if (cue.EndsAtTimecode && !cue.EndsAt)
            json[QLatin1String("endsAtTimecode")] =
                QString::fromStdString(TimecodeText(*cue.EndsAtTimecode));
        // A start timecode is written whenever present, unlike the end timecode, which gives way
        // to a clock time.
        if (cue.StartAtTimecode)
            json[QLatin1String("startAtTimecode")] =
                QString::fromStdString(TimecodeText(*cue.StartAtTimecode));
        json[QLatin1String("warning")] = Seconds(cue.Warning);
        json[QLatin1String("scheduledStart")] =
            slot ? ClockTime(slot->Start) : QJsonValue(QJsonValue::Null);
        json[QLatin1String("scheduledEnd")] =
            slot ? ClockTime(slot->End) : QJsonValue(QJsonValue::Null);
        json[QLatin1String("actualStart")] = ClockTime(times.Start);
        json[QLatin1String("actualEnd")] = ClockTime(times.End);
        json[QLatin1String("endAction")] = QLatin1String(EndActionName(cue.EndAction));
        json[QLatin1String("skip")] = cue.Skip;
        cues.push_back(json);
    }
    return cues;
}

} // namespace

// The list is rebuilt when either the runner's address or its revision differs, so a second runner
// with an equal revision is not served the first one's cues; the first call always builds, since
// no runner is stored yet.
QJsonArray TCueListCache::Cues(const TShowRunner& runner) {
    if (m_runner != &runner || m_revision != runner.Revision()) {
        m_cues = CueList(runner);
        m_runner = &runner;
        m_revision = runner.Revision();
    }
    return m_cues;
}

// Null for a missing document and for one with nothing open alike; without a cache the list is
// built on every call.
QJsonValue RemoteShowJson(TShowDocument* document, TCueListCache* cache) {
    if (!document || !document->IsOpen())
        return QJsonValue::Null;
    TShowRunner& runner = document->Runner();
    const QJsonArray cues = cache ? cache->Cues(runner) : CueList(runner);
    // The file's name only: the folders say nothing to a viewer and much about the computer.
    const std::string& path = document->Path();
    const std::optional<std::int64_t> offset = runner.Offset();
    QJsonObject json;
    // find_last_of gives npos when there is no '/', and npos + 1 wraps to 0, so the whole name is
    // kept; "/a/b/talks" gives "talks". Only '/' is taken as a separator.
    json[QLatin1String("file")] =
        path.empty() ? QJsonValue(QJsonValue::Null)
                     : QJsonValue(FromBytes(path.substr(path.find_last_of('/') + 1)));
    // Cue numbers, or 0 when there is no current or next cue.
    json[QLatin1String("current")] = NumberOf(runner.Current());
    json[QLatin1String("next")] = NumberOf(runner.NextIndex());
    json[QLatin1String("offset")] =
        offset ? QJsonValue(static_cast<qint64>(*offset)) : QJsonValue(QJsonValue::Null);
    json[QLatin1String("cues")] = cues;
    return json;
}

// The low byte is red: 0x00336699 gives red 0x99, green 0x66 and blue 0x33, so "#996633"; toUpper
// makes the hex digits capitals.
QString ColourText(Colour colour) {
    const unsigned red = colour & 0xFFu;
    const unsigned green = (colour >> 8) & 0xFFu;
    const unsigned blue = (colour >> 16) & 0xFFu;
    return QStringLiteral("#%1%2%3")
        .arg(red, 2, 16, QLatin1Char('0'))
        .arg(green, 2, 16, QLatin1Char('0'))
        .arg(blue, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QJsonObject RemoteTimecodeJson(const TTimecodeFollower* follower,
                               const TTimecodeSettings* settings) {
    // Without settings the defaults of TTimecodeSettings are reported.
    const TTimecodeSettings none;
    const TTimecodeSettings& set = settings ? *settings : none;
    QJsonObject json;
    json[QLatin1String("source")] = QLatin1String(TimecodeSourceName(set.Source));
    json[QLatin1String("captureDevice")] = FromBytes(set.CaptureDevice);
    json[QLatin1String("channel")] = set.Channel;
    json[QLatin1String("freewheelFrames")] = set.FreewheelFrames;
    const std::optional<TTimecode> latest = follower ? follower->Latest() : std::nullopt;
    // follower is only read here when latest has a value, which needs a follower; with no follower
    // or no value yet the status is "none".
    const char* status = !latest ? "none" : follower->Running() ? "running" : "stopped";
    json[QLatin1String("status")] = QLatin1String(status);
    // A default QJsonValue is null, so time, rate and endsAt are null when there is nothing to
    // show.
    json[QLatin1String("time")] =
        latest ? QJsonValue(QString::fromStdString(TimecodeText(*latest))) : QJsonValue();
    json[QLatin1String("rate")] =
        latest ? QJsonValue(QString::fromStdString(RateText(latest->Rate))) : QJsonValue();
    const std::optional<TTimecode> target = follower ? follower->Target() : std::nullopt;
    json[QLatin1String("endsAt")] =
        target ? QJsonValue(QString::fromStdString(TimecodeText(*target))) : QJsonValue();
    return json;
}

QJsonObject RemoteMidiJson(const TMidiSettings* settings) {
    const TMidiSettings none;
    const TMidiSettings& set = settings ? *settings : none;
    QJsonObject map;
    // kMidiBindingKeys and Bindings are read in step by index, one map key for each binding key;
    // an empty binding is null.
    for (std::size_t i = 0; i < kMidiBindingKeys.size(); ++i) {
        const std::string_view key = kMidiBindingKeys[i];
        map[QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))] =
            set.Bindings[i].empty() ? QJsonValue() : QJsonValue(FromBytes(set.Bindings[i]));
    }
    QJsonObject json;
    json[QLatin1String("enabled")] = set.Enabled;
    json[QLatin1String("inputPort")] = FromBytes(set.InputPort);
    json[QLatin1String("showControl")] = set.ShowControl;
    // A negative device means any device and is written as "any"; otherwise the number is written.
    json[QLatin1String("showControlDevice")] = set.ShowControlDevice < 0
                                                   ? QJsonValue(QStringLiteral("any"))
                                                   : QJsonValue(set.ShowControlDevice);
    json[QLatin1String("map")] = map;
    return json;
}

QJsonObject RemoteStateJson(const TRemoteTarget& target, TCueListCache* cues) {
    const TTimerEngine& engine = target.Engine;
    const TControls& c = engine.Controls;
    const TCounterEngine& k = engine.Counter;
    // The mode is given both as the integer of CounterMode and as the text the mode control shows.
    const int mode = static_cast<int>(engine.CounterMode());
    const CounterState state = engine.CurrentState();

    QJsonObject message;
    message[QLatin1String("text")] = FromBytes(engine.MessageText());
    message[QLatin1String("visible")] = engine.MessageShowing();
    message[QLatin1String("colour")] = ColourText(c.EdMessageColour.Selected());
    message[QLatin1String("mode")] = c.edMessageMode.ItemIndex();
    message[QLatin1String("modeName")] = QString::fromStdString(c.edMessageMode.Text());
    message[QLatin1String("display")] = QLatin1String(DisplayModeName(engine.MessageDisplayMode()));

    // The pie as the display window draws it.
    QJsonObject pie;
    // left is the first segment's share of the pie: segments 30 and 90 give 30 / 120 = 0.25. With
    // no segments, or a total that is not positive, it stays 0, which also avoids a division by
    // zero.
    const auto values = engine.PieSegments();
    double left = 0.0;
    if (values && values->first + values->second > 0.0)
        left = values->first / (values->first + values->second);
    pie[QLatin1String("visible")] = engine.PieVisible();
    pie[QLatin1String("left")] = left;

    const TOperatorEffects effects = engine.OperatorEffects();
    QJsonObject attention;
    attention[QLatin1String("showing")] = effects.Attention;
    // hidden can be true only while the attention blink is showing.
    attention[QLatin1String("hidden")] = effects.Attention && effects.Hidden;
    attention[QLatin1String("colour")] = ColourText(effects.AlertColour);

    // The display window's screen and texts, with the screens it can be put on.
    QJsonArray connected;
    // The screens are read again for each state, so a screen plugged in or removed shows up in the
    // next one.
    for (const TConnectedScreen& screen : ConnectedScreens())
        connected.push_back(QJsonObject{{QLatin1String("name"), screen.Name},
                                        {QLatin1String("width"), screen.Width},
                                        {QLatin1String("height"), screen.Height}});
    QJsonObject screens;
    screens[QLatin1String("display")] = FromBytes(c.MnDisplayScreen.Text());
    screens[QLatin1String("fullScreen")] = c.MnFullScreen.Checked();
    screens[QLatin1String("fitTime")] = c.cbFitTime.Checked();
    screens[QLatin1String("fitMessage")] = c.cbFitMessage.Checked();
    screens[QLatin1String("connected")] = connected;

    QJsonObject commands;
    // Each command's Enabled is evaluated for every state, keyed by the command's name, so the
    // remote sees the same enabled controls as the operator.
    for (const TRemoteCommand& command : RemoteCommands())
        commands[QLatin1String(command.Name.data(), static_cast<qsizetype>(command.Name.size()))] =
            command.Enabled(target);

    QJsonObject json;
    json[QLatin1String("time")] = FromBytes(k.TimeText);
    json[QLatin1String("count")] = k.Count;
    json[QLatin1String("start")] = k.StartTime;
    json[QLatin1String("warning")] = k.WarningTime;
    json[QLatin1String("autoPause")] = k.AutoPauseTime;
    json[QLatin1String("mode")] = mode;
    json[QLatin1String("modeName")] = QString::fromStdString(c.edCounterMode.Text());
    json[QLatin1String("state")] = QLatin1String(StateName(state));
    json[QLatin1String("colour")] = ColourText(engine.TextColour);
    json[QLatin1String("background")] = ColourText(c.EdBackColour.Selected());
    json[QLatin1String("display")] = QLatin1String(DisplayModeName(engine.TimeDisplayMode));
    // Visible unless the digits are flashing and the flash is in a phase other than 0; any mode
    // other than flashing reports true.
    json[QLatin1String("flashVisible")] =
        engine.TimeDisplayMode != DisplayMode::Flashing || engine.FlashPhase == 0;
    json[QLatin1String("messageFlashVisible")] =
        engine.MessageDisplayMode() != DisplayMode::Flashing || engine.FlashPhase == 0;
    json[QLatin1String("blackout")] = effects.Dark;
    json[QLatin1String("attention")] = attention;
    json[QLatin1String("message")] = message;
    json[QLatin1String("pie")] = pie;
    json[QLatin1String("screens")] = screens;
    json[QLatin1String("commands")] = commands;
    // Null while no show is open; the cache, when given, spares rebuilding an unchanged cue list.
    json[QLatin1String("show")] = RemoteShowJson(target.Show, cues);
    json[QLatin1String("timecode")] = RemoteTimecodeJson(target.Timecode, target.TimecodeSettings);
    json[QLatin1String("midi")] = RemoteMidiJson(target.MidiSettings);
    return json;
}

} // namespace quorvane
