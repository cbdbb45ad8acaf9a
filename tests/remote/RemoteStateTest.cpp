// SPDX-License-Identifier: GPL-3.0-or-later

#include "RemoteState.hpp"
#include "MidiSettings.hpp"
#include "RemoteCommands.hpp"
#include "TRemoteGuard.hpp"
#include "TimecodeFollower.hpp"
#include "TimecodeSettings.hpp"

#include "engine/EngineHarness.hpp"
#include "remote/ShowWorld.hpp"

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testing;

// Each case builds a fresh world with Prepare(0, 10, 5), so the count starts at ten seconds. It
// runs the case's action and then checks only the keys that case lists; any other field of
// RemoteStateJson goes unchecked for that case. The cases therefore stay independent, and no case
// can pass or fail because of what an earlier one did to the controls.
TEST(RemoteState, FollowsWhatTheWindowsShow) {
    struct Case {
        const char* name;
        // Mutates the world the way an operator would, through actions, checkboxes, combo indexes
        // and fake ticks, before the state is read.
        std::function<void(EngineWorld&)> act;
        // Expected fields; nested objects as "object.key".
        std::vector<std::pair<const char*, QJsonValue>> expected;
    } cases[] = {
        {"stopped at the start",
         [](EngineWorld&) {},
         {{"time", QStringLiteral("00:00:10")},
          {"count", 10},
          {"start", 10},
          {"state", QStringLiteral("stopped")},
          {"colour", QStringLiteral("#C0C0C0")},
          {"mode", 0},
          {"modeName", QStringLiteral("Count Down (T+ to Zero)")},
          {"display", QStringLiteral("steady")},
          {"commands.run", true},
          {"commands.pause", false},
          {"commands.jump", false}}},
        {"running three ticks in",
         [](EngineWorld& w) {
             // Three ticks after Run take the count from 10 to 7, so the time reads "00:00:07".
             // While running, Run is disabled, Pause and Jump are enabled, and Set Start is
             // disabled.
             w.engine.actRun.Execute();
             w.Ticks(3);
         },
         {{"time", QStringLiteral("00:00:07")},
          {"count", 7},
          {"state", QStringLiteral("running")},
          {"colour", QStringLiteral("#008000")},
          {"commands.run", false},
          {"commands.pause", true},
          {"commands.jump", true},
          {"commands.setstart", false}}},
        {"warning colour once the warning time is reached",
         [](EngineWorld& w) {
             // With the warning enabled, five ticks take the count from 10 to 5, and that is when
             // the state turns to "warning" with a yellow colour.
             w.engine.Controls.btWarnActive.SetChecked(true);
             w.engine.actRun.Execute();
             w.Ticks(5);
         },
         {{"state", QStringLiteral("warning")}, {"colour", QStringLiteral("#FFFF00")}}},
        {"expired: red, the pie gone",
         [](EngineWorld& w) {
             // The pie checkbox is on, yet ten ticks run the count down to zero and the expired
             // state still reports the pie as not visible. Set Start is offered again at that
             // point.
             w.engine.Controls.cbShowTimePie.SetChecked(true);
             w.engine.actRun.Execute();
             w.Ticks(10);
         },
         {{"state", QStringLiteral("expired")},
          {"time", QStringLiteral("00:00:00")},
          {"colour", QStringLiteral("#FF0000")},
          {"pie.visible", false},
          {"commands.setstart", true}}},
        {"paused and flashing, in its hidden half",
         [](EngineWorld& w) {
             // Index 2 of the pause display mode is the one reported as "flashing". Two ticks
             // leave 8 seconds. One flash timer call after the pause lands in the hidden phase, so
             // flashVisible is false while the time text still reads 00:00:08.
             w.engine.Controls.edPauseDisplayMode.SetItemIndex(2);
             w.engine.actRun.Execute();
             w.Ticks(2);
             w.engine.actPause.Execute();
             w.engine.FlashTimerTimer();
         },
         {{"state", QStringLiteral("paused")},
          {"colour", QStringLiteral("#0000FF")},
          {"display", QStringLiteral("flashing")},
          {"flashVisible", false},
          {"time", QStringLiteral("00:00:08")}}},
        {"blanked digits keep the time text",
         [](EngineWorld& w) { w.engine.Controls.edStopDisplayMode.Choose(1); },
         {{"display", QStringLiteral("blanked")}, {"time", QStringLiteral("00:00:10")}}},
        {"the pie shows the share left",
         [](EngineWorld& w) {
             // Four of ten seconds gone leaves 6, and 6 / 10 gives pie.left = 0.6.
             w.engine.Controls.cbShowTimePie.SetChecked(true);
             w.engine.actRun.Execute();
             w.Ticks(4);
         },
         {{"pie.visible", true}, {"pie.left", 0.6}}},
        {"a message showing, with its mode and colour",
         [](EngineWorld& w) {
             // Colours are held with red in the low byte, as ColoursAreWrittenAsHtmlRgb shows. So
             // 0x00FF8040 has red 0x40, green 0x80 and blue 0xFF, and is written "#4080FF". Index
             // 3 of the message mode is reported by the name "Msg Below Time".
             w.engine.Controls.EdMessageColour.SetColour(0x00FF8040);
             w.engine.Controls.edMessageMode.SetItemIndex(3);
             w.engine.Controls.edtMessageText.SetText("Wrap up");
             // Once a message shows, sending another is disabled and only message/clear is
             // enabled.
             w.engine.actMessageSend.Execute();
         },
         {{"message.text", QStringLiteral("Wrap up")},
          {"message.visible", true},
          {"message.colour", QStringLiteral("#4080FF")},
          {"message.mode", 3},
          {"message.modeName", QStringLiteral("Msg Below Time")},
          {"commands.message", false},
          {"commands.message/clear", true}}},
        {"blackout hides the pie",
         [](EngineWorld& w) {
             w.engine.Controls.cbShowTimePie.SetChecked(true);
             w.engine.actRun.Execute();
             // The pie is on and the counter runs, but blackout alone is enough to report the pie
             // as not visible.
             w.engine.actBlackout.Execute();
         },
         {{"blackout", true}, {"pie.visible", false}}},
        {"a clock mode has no pie and its own name",
         [](EngineWorld& w) {
             w.engine.Controls.cbShowTimePie.SetChecked(true);
             // Sets the fake wall clock in seconds after midnight: 13 * 3600 + 5 * 60 + 9 = 47109,
             // which the clock mode shows as 13:05:09.
             w.clock.second = 13 * 3600 + 5 * 60 + 9;
             // This second Prepare replaces the Prepare(0, 10, 5) done by the loop. The state then
             // reports a clock mode, with its own mode name and no pie, even though the pie
             // checkbox is on.
             w.Prepare(5, 0);
         },
         {{"time", QStringLiteral("13:05:09")},
          {"modeName", QStringLiteral("24 Hour Clock hh:mm:ss")},
          {"pie.visible", false}}},
        {"the display window's screen settings as the operator left them",
         [](EngineWorld&) {},
         {{"screens.display", QString()},
          {"screens.fullScreen", false},
          {"screens.fitTime", false},
          {"screens.fitMessage", false},
          {"screens.connected", QJsonArray()},
          {"commands.fullscreen", true}}},
        {"a chosen screen, full screen and fitted time",
         [](EngineWorld& w) {
             // The screen choice and the two checkboxes are set directly on the menu items. The
             // state reads them back as they are, with no display window involved.
             w.engine.Controls.MnDisplayScreen.SetText("DP-2");
             w.engine.Controls.MnFullScreen.SetChecked(true);
             w.engine.Controls.cbFitTime.SetChecked(true);
         },
         {{"screens.display", QStringLiteral("DP-2")},
          {"screens.fullScreen", true},
          {"screens.fitTime", true},
          {"screens.fitMessage", false}}},
    };
    for (const Case& c : cases) {
        // A new world for each case, so no checkbox, message or run state carries over from the
        // case before.
        EngineWorld world;
        world.Prepare(0, 10, 5);
        c.act(world);
        const QJsonObject json = RemoteStateJson(world.engine);
        for (const auto& [key, value] : c.expected) {
            // Only one level of nesting is supported: "pie.left" reads json["pie"]["left"].
            // Splitting only at '.' keeps "commands.message/clear" whole as the key
            // "message/clear".
            const QStringList path = QString::fromLatin1(key).split(QLatin1Char('.'));
            QJsonValue got = json.value(path.first());
            // A missing top-level key gives an undefined value, whose toObject() is empty. The
            // nested lookup then yields undefined, and the EXPECT_EQ reports it as a mismatch.
            if (path.size() > 1)
                got = got.toObject().value(path.at(1));
            // A QJsonDocument cannot hold a bare value, so the value is wrapped in a one-element
            // array to print it on failure.
            EXPECT_EQ(got, value) << c.name << ": " << key << " is "
                                  << QJsonDocument(QJsonArray{got}).toJson().toStdString();
        }
    }
}

// The incoming timecode as a client reads it, from nothing to running to held, and the
// settings beside it.
TEST(RemoteState, TellsTheTimecodeAndHowItIsSetUp) {
    EngineWorld world;
    // The follower's clock is the fake timers' now scaled by a million. The received frame below
    // is stamped on the same scale, so advancing the timers ages that frame.
    TTimecodeFollower follower(world.engine, world.timers,
                               [&world] { return world.timers.now * 1'000'000; });
    // Source LTC and channel 2 come back as "LTC" and 2. captureDevice "" and freewheelFrames 10
    // are whatever a default TTimecodeSettings holds.
    TTimecodeSettings settings;
    settings.Source = TimecodeSource::Ltc;
    settings.Channel = 2;
    // The target bundles the engine with optional pointers. Here both the timecode follower and
    // its settings are attached before the state is read.
    TRemoteTarget target(world.engine);
    target.Timecode = &follower;
    target.TimecodeSettings = &settings;
    // QJsonObject keeps its keys sorted, so the compact text has a fixed key order and the whole
    // string can be compared exactly.
    const auto timecode = [&target] {
        return QJsonDocument(RemoteStateJson(target).value(QLatin1String("timecode")).toObject())
            .toJson(QJsonDocument::Compact)
            .toStdString();
    };
    // Before any frame arrives, status is "none" and endsAt, rate and time are null, while the
    // settings fields already show.
    EXPECT_EQ(timecode(), R"({"captureDevice":"","channel":2,"endsAt":null,"freewheelFrames":10,)"
                          R"("rate":null,"source":"LTC","status":"none","time":null})");
    // The target becomes endsAt "01:04:30:00". It is written with a colon before the frames, even
    // though the frames then received are drop frame.
    follower.SetTarget(TTimecode{1, 4, 30, 0, TimecodeRate::Fps30});
    // A drop-frame 29.97 frame is reported as rate "29.97 DF". Its time uses a semicolon before
    // the frames: "01:00:00;12".
    follower.Receive(
        {{1, 0, 0, 12, TimecodeRate::Fps2997Drop}, true, world.timers.now * 1'000'000});
    EXPECT_EQ(timecode(), R"({"captureDevice":"","channel":2,"endsAt":"01:04:30:00",)"
                          R"("freewheelFrames":10,"rate":"29.97 DF","source":"LTC",)"
                          R"("status":"running","time":"01:00:00;12"})");
    // With no new frame for 2000 timer units, the status falls to "stopped" while time keeps the
    // last frame received. Only that pair is checked, by substring.
    world.timers.Advance(2000);
    EXPECT_NE(timecode().find(R"("status":"stopped","time":"01:00:00;12")"), std::string::npos);
}

// Without MidiSettings on the target the section still exists, with enabled false. With settings
// attached, enabled follows them and showControlDevice reads "any" by default. The map holds one
// entry per binding key, bound ones as their text and unbound ones as null.
TEST(RemoteState, TellsTheMidiMapWithoutUnmappedCommands) {
    EngineWorld world;
    TMidiSettings midi;
    midi.Enabled = true;
    midi.Bindings[0] = "note 60 ch 1";
    TRemoteTarget target(world.engine);
    EXPECT_EQ(RemoteStateJson(target)
                  .value(QLatin1String("midi"))
                  .toObject()
                  .value(QLatin1String("enabled")),
              QJsonValue(false));
    target.MidiSettings = &midi;
    const QJsonObject json = RemoteStateJson(target).value(QLatin1String("midi")).toObject();
    EXPECT_EQ(json.value(QLatin1String("enabled")), QJsonValue(true));
    EXPECT_EQ(json.value(QLatin1String("showControlDevice")), QJsonValue(QStringLiteral("any")));
    const QJsonObject map = json.value(QLatin1String("map")).toObject();
    // Bindings[0] is reported under the key "Run".
    EXPECT_EQ(map.value(QLatin1String("Run")), QJsonValue(QStringLiteral("note 60 ch 1")));
    EXPECT_TRUE(map.value(QLatin1String("Pause")).isNull());
    // Null entries still count, so the map's size equals the number of binding keys.
    EXPECT_EQ(map.size(), static_cast<qsizetype>(kMidiBindingKeys.size()));
}

// The low byte is red, the next green and the third blue: 0x00FF8001 gives red 01, green 80 and
// blue FF, written "#0180FF" in upper-case hex.
TEST(RemoteState, ColoursAreWrittenAsHtmlRgb) {
    EXPECT_EQ(ColourText(0x00000000), QStringLiteral("#000000"));
    EXPECT_EQ(ColourText(0x000000FF), QStringLiteral("#FF0000"));
    EXPECT_EQ(ColourText(0x00FF8001), QStringLiteral("#0180FF"));
}

// Statuses follow HTTP: 200 done, 400 when the arguments are malformed, and 409 when they are well
// formed but the controls refuse the command in the current state. Times accept whole seconds from
// 0 up to 359999, which is 99:59:59. Message text must be non-blank and free of line breaks, line
// and paragraph separators, and the listed bidirectional control marks, while right-to-left
// letters pass. Boolean switches need a JSON true or false under "on".
TEST(RemoteCommands, CheckTheirArgumentsAndRefuseWhatTheOperatorCannotDo) {
    struct Case {
        const char* name;
        const char* command;
        const char* arguments;
        // The answer's Status for these arguments on a freshly prepared, stopped engine.
        int status;
    } cases[] = {
        {"run while stopped", "run", "{}", 200},
        {"pause while stopped is disabled", "pause", "{}", 409},
        {"jump while stopped is disabled", "jump", "{}", 409},
        {"restart without quick restart", "restart", "{}", 409},
        {"clearing when no message shows", "message/clear", "{}", 409},
        {"an unknown field", "run", R"({"now": true})", 400},
        {"times within the editors' ranges", "times", R"({"start": 359999, "warning": 0})", 200},
        {"no times at all", "times", "{}", 200},
        {"a start past 99:59:59", "times", R"({"start": 360000})", 400},
        {"negative seconds", "times", R"({"warning": -1})", 400},
        {"fractions of a second", "times", R"({"autoPause": 1.5})", 400},
        {"seconds as a text", "times", R"({"start": "60"})", 400},
        {"a message without text", "message", "{}", 400},
        {"an empty message", "message", R"({"text": "  "})", 400},
        {"a message with a line break", "message", R"({"text": "a\nb"})", 400},
        {"a message with a line separator", "message", R"({"text": "a\u2028b"})", 400},
        {"a message with a paragraph separator", "message", R"({"text": "a\u2029b"})", 400},
        {"a message with an Arabic letter mark", "message", R"({"text": "a\u061Cb"})", 400},
        {"a message with a left-to-right mark", "message", R"({"text": "a\u200Eb"})", 400},
        {"a message with a right-to-left mark", "message", R"({"text": "a\u200Fb"})", 400},
        {"a message with a left-to-right embedding", "message", R"({"text": "a\u202Ab"})", 400},
        {"a message with a right-to-left override", "message", R"({"text": "a\u202Eb"})", 400},
        {"a message with a left-to-right isolate", "message", R"({"text": "a\u2066b"})", 400},
        {"a message with a pop directional isolate", "message", R"({"text": "a\u2069b"})", 400},
        {"a message in Hebrew letters", "message", R"({"text": "\u05E9\u05DC\u05D5\u05DD"})", 200},
        {"a message that is no text", "message", R"({"text": 5})", 400},
        {"full screen on", "fullscreen", R"({"on": true})", 200},
        {"full screen as a number", "fullscreen", R"({"on": 1})", 400},
        {"full screen without saying which", "fullscreen", "{}", 400},
        {"fitting the message off", "fitmessage", R"({"on": false})", 200},
        {"fitting the time as a text", "fittime", R"({"on": "yes"})", 400},
        {"as placed", "screen", R"({"name": ""})", 200},
        {"a screen that is not connected", "screen", R"({"name": "HDMI-9"})", 409},
        {"a screen named on two lines", "screen", R"({"name": "HDMI-1
x"})",
         400},
        {"a screen without a name", "screen", "{}", 400},
    };
    for (const Case& c : cases) {
        // A fresh stopped world per case, so "pause while stopped" and "jump while stopped" meet
        // disabled actions.
        EngineWorld world;
        world.Prepare(0, 10);
        const TRemoteCommand* command = RemoteCommandNamed(c.command);
        // Every name in the table must be known, or the case stops here rather than dereferencing
        // null.
        ASSERT_NE(command, nullptr) << c.name;
        // "{}" gives an empty object, and a command that requires a field answers 400 when the
        // field is missing.
        const QJsonObject arguments = QJsonDocument::fromJson(c.arguments).object();
        EXPECT_EQ(RunRemoteCommand(world.engine, *command, arguments).Status, c.status) << c.name;
    }
}

// Characters outside the Basic Multilingual Plane take two UTF-16 units each. 1000 of them make a
// QString of size 2000 that is still accepted, so the limit counts code points, not units.
TEST(RemoteCommands, MessageLengthIsCountedInCharacters) {
    EngineWorld world;
    world.Prepare(0, 10);
    const TRemoteCommand& message = *RemoteCommandNamed("message");
    // 1000 characters that take two UTF-16 units each fit; one more does not.
    QString longest;
    for (int i = 0; i < 1000; ++i)
        longest += QString::fromUcs4(U"\U0001F600", 1);
    // The 1001st character is refused with 400, and no message is sent.
    EXPECT_EQ(RunRemoteCommand(world.engine, message,
                               {{QStringLiteral("text"), longest + QLatin1Char('x')}})
                  .Status,
              400);
    EXPECT_EQ(RunRemoteCommand(world.engine, message, {{QStringLiteral("text"), longest}}).Status,
              200);
    // MessageText is compared as UTF-8 text, so the four-byte characters must come through intact.
    EXPECT_EQ(world.engine.MessageText(), longest.toStdString());
    // While it shows, the editor is locked and a second message is refused.
    EXPECT_EQ(
        RunRemoteCommand(world.engine, message, {{QStringLiteral("text"), QStringLiteral("x")}})
            .Status,
        409);
}

// 3723 seconds is 1 h 2 min 3 s. It lands in the three start editors as "1", "2" and "3", with no
// zero padding. autoPause 61 is stored as 61 seconds. The warning is not given here, and only the
// given fields are checked.
TEST(RemoteCommands, TimesAreTypedIntoTheEditors) {
    EngineWorld world;
    world.Prepare(0, 10);
    const TRemoteCommand& times = *RemoteCommandNamed("times");
    ASSERT_EQ(RunRemoteCommand(world.engine, times,
                               {{QStringLiteral("start"), 3723}, {QStringLiteral("autoPause"), 61}})
                  .Status,
              200);
    const TControls& c = world.engine.Controls;
    EXPECT_EQ(c.EdStartHours.Text(), "1");
    EXPECT_EQ(c.EdStartMinutes.Text(), "2");
    EXPECT_EQ(c.EdStartSeconds.Text(), "3");
    // The counter's StartTime follows the editors at once.
    EXPECT_EQ(world.engine.Counter.StartTime, 3723);
    EXPECT_EQ(world.engine.Counter.AutoPauseTime, 61);
    // As typing does, the count keeps its value until Set Start.
    EXPECT_EQ(world.engine.Counter.Count, 10);
}

// Switch commands click a menu item only when it differs from the requested state. Asking twice
// for the same state therefore makes one click, not two that would cancel out.
TEST(RemoteCommands, ScreenSettingsAreClickedAsTheOperatorClicksThem) {
    EngineWorld world;
    world.Prepare(0, 10);
    TControls& c = world.engine.Controls;
    // Clicking is what makes the display window act; setting alone would not.
    int fullScreenClicks = 0;
    // The click handler is replaced by a counter, so the test counts clicks without any display
    // window reacting.
    c.MnFullScreen.OnClick = [&] { ++fullScreenClicks; };
    const auto run = [&](const char* name, const QJsonObject& arguments) {
        return RunRemoteCommand(world.engine, *RemoteCommandNamed(name), arguments).Status;
    };
    const QJsonObject on{{QStringLiteral("on"), true}};
    const QJsonObject off{{QStringLiteral("on"), false}};
    ASSERT_EQ(run("fullscreen", on), 200);
    EXPECT_TRUE(c.MnFullScreen.Checked());
    EXPECT_EQ(fullScreenClicks, 1);
    // Asked for what it already is, it stays: no second click that would toggle it back.
    ASSERT_EQ(run("fullscreen", on), 200);
    EXPECT_TRUE(c.MnFullScreen.Checked());
    EXPECT_EQ(fullScreenClicks, 1);
    ASSERT_EQ(run("fullscreen", off), 200);
    EXPECT_FALSE(c.MnFullScreen.Checked());
    // Turning full screen off from on is a real change, so it clicks again, making two clicks in
    // all.
    EXPECT_EQ(fullScreenClicks, 2);
    ASSERT_EQ(run("fittime", on), 200);
    ASSERT_EQ(run("fitmessage", on), 200);
    EXPECT_TRUE(c.cbFitTime.Checked());
    EXPECT_TRUE(c.cbFitMessage.Checked());

    // The chosen screen from the settings file, not connected now, can be chosen again, as the
    // menu lists it; as placed clears the choice.
    c.MnDisplayScreen.SetText("DP-3");
    // "DP-3" is accepted because it equals the current choice, although the fake world has no
    // screens connected.
    EXPECT_EQ(run("screen", {{QStringLiteral("name"), QStringLiteral("DP-3")}}), 200);
    EXPECT_EQ(c.MnDisplayScreen.Text(), "DP-3");
    const QJsonObject placed{{QStringLiteral("name"), QString()}};
    // An empty name clears the choice, which the state reports as "as placed".
    EXPECT_EQ(run("screen", placed), 200);
    EXPECT_EQ(c.MnDisplayScreen.Text(), "");
    const TRemoteAnswer missing =
        RunRemoteCommand(world.engine, *RemoteCommandNamed("screen"),
                         {{QStringLiteral("name"), QStringLiteral("DP-3")}});
    // Once "DP-3" is no longer the current choice it is checked against the connected screens and
    // refused with 409. The error names the screen, and the choice stays empty.
    EXPECT_EQ(missing.Status, 409);
    EXPECT_EQ(missing.Error, QStringLiteral("no screen named \"DP-3\" is connected"));
    EXPECT_EQ(c.MnDisplayScreen.Text(), "");
}

// Times are in milliseconds. Five wrong PINs from one address lock it out for 60000 ms, counted
// from the fifth. A right PIN resets the count. An IPv4-mapped IPv6 form counts as the same
// address. Each address may send 50 commands in any 1000 ms.
TEST(RemoteGuard, LocksOutAfterFiveWrongPinsAndCapsCommandsASecond) {
    TRemoteGuard guard;
    const QHostAddress a(QStringLiteral("192.0.2.7"));
    const QHostAddress mapped(QStringLiteral("::ffff:192.0.2.7"));
    const QHostAddress b(QStringLiteral("192.0.2.8"));
    for (int i = 0; i < 4; ++i)
        guard.WrongPin(a, 1000);
    EXPECT_FALSE(guard.LockedOut(a, 1000));
    guard.RightPin(a, 1000);
    for (int i = 0; i < 4; ++i)
        guard.WrongPin(a, 1000);
    EXPECT_FALSE(guard.LockedOut(a, 1000)) << "a right PIN starts the count again";
    // Four wrong PINs at 1000 plus this one at 2000 make five, so wrong PINs a second apart still
    // add up.
    guard.WrongPin(mapped, 2000);
    EXPECT_TRUE(guard.LockedOut(a, 2000)) << "the same address written as IPv6";
    // Still locked 59999 ms after the fifth wrong PIN, and free at exactly 60000.
    EXPECT_TRUE(guard.LockedOut(a, 2000 + 59999));
    EXPECT_FALSE(guard.LockedOut(a, 2000 + 60000));
    EXPECT_FALSE(guard.LockedOut(b, 2000));

    // Fifty commands from 5000 to 5490 in steps of 10 all fit in the allowance.
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(guard.TakeCommand(a, 5000 + i * 10)) << i;
    // At 5499 the oldest command, at 5000, is only 499 ms old, so a 51st is refused.
    EXPECT_FALSE(guard.TakeCommand(a, 5499));
    EXPECT_TRUE(guard.TakeCommand(b, 5499)) << "another address has its own allowance";
    // At 6000 the command from 5000 is exactly 1000 ms old and no longer counts, so one more is
    // allowed.
    EXPECT_TRUE(guard.TakeCommand(a, 6000)) << "the first of the fifty is a second old";
}

namespace {

// Reads the "show" section with the document attached. A null section becomes an empty object
// through toObject(), so a missing show reads as {}.
QJsonObject ShowState(ShowWorld& world) {
    return RemoteStateJson({world.engine, &world.document}).value(QLatin1String("show")).toObject();
}

// Invalid JSON would give an empty object here, so every expected cue text must parse.
QJsonObject Parsed(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// The section is null with no document at all, null with a document that has nothing open, an
// object while a show is open, and null again after Close.
TEST(RemoteShowState, IsNullUntilAShowIsOpenAndAgainOnceItIsClosed) {
    ShowWorld world;
    EXPECT_TRUE(RemoteStateJson(world.engine).value(QLatin1String("show")).isNull())
        << "a remote without shows";
    const TRemoteTarget target{world.engine, &world.document};
    EXPECT_TRUE(RemoteStateJson(target).value(QLatin1String("show")).isNull());
    world.OpenThree();
    EXPECT_TRUE(RemoteStateJson(target).value(QLatin1String("show")).isObject());
    world.document.Close();
    EXPECT_TRUE(RemoteStateJson(target).value(QLatin1String("show")).isNull());
}

// Cues are numbered from 1. Each cue starts where the one before ended, unless it has its own
// start. An end comes from the duration, from endsAt, or from the span between its two timecodes.
// A skipped cue gets no schedule and does not move the cues after it. A zero duration or warning
// reads as null, and the timecode keys appear only on cues that set them.
TEST(RemoteShowState, ListsEveryCueNumberedFromOneWithItsTimesOnTheWallClock) {
    ShowWorld world;
    // 300 seconds from 10:00:00 gives a scheduled end of 10:05:00.
    TCue welcome = CueOf("Welcome", 300);
    welcome.Speaker = "Ana";
    welcome.Warning = 60;
    welcome.ScheduledStart = kTenOClock;
    welcome.EndAction = CueEndAction::LoadNext;
    // With no duration, the cue starts where Welcome ended, at 10:05:00, and runs to its endsAt of
    // 11:00:00.
    TCue keynote = CueOf("Keynote", 0);
    keynote.EndsAt = 11 * 3600;
    keynote.EndAction = CueEndAction::RunNext;
    // Skipped, so Panel starts at 11:00:00 straight after Keynote and ends 1800 seconds later, at
    // 11:30:00.
    TCue skipped = CueOf("Break", 600);
    skipped.Skip = true;
    // Half past midnight in a show that starts at ten in the morning is the next day.
    TCue late = CueOf("Late <b>show</b>", 600);
    late.ScheduledStart = 1800;
    // The span from 01:00:00:29 to 01:10:00:00 is 29 frames short of ten minutes. It shows as
    // 00:40:00 to 00:49:59, in whole seconds.
    TCue film = CueOf("Film", 0);
    film.EndsAtTimecode = TTimecode{1, 10, 0, 0, kCueTimecodeRate};
    film.StartAtTimecode = TTimecode{1, 0, 0, 29, kCueTimecodeRate};
    // A start timecode alone does not move the schedule. The cue starts when Film ends, at
    // 00:49:59, and its 60 seconds end at 00:50:59.
    TCue onTape = CueOf("On tape", 60);
    onTape.StartAtTimecode = TTimecode{2, 0, 0, 0, kCueTimecodeRate};
    world.Open({welcome, keynote, skipped, CueOf("Panel", 1800), late, film, onTape},
               "Gala night.csv");

    const QJsonObject show = ShowState(world);
    // Only the file name is reported, without its folders.
    EXPECT_EQ(show.value(QLatin1String("file")), QStringLiteral("Gala night.csv"))
        << "the name without its folders";
    // current is 0 while no cue is loaded, and next points at cue 1.
    EXPECT_EQ(show.value(QLatin1String("current")), 0) << "nothing loaded";
    EXPECT_EQ(show.value(QLatin1String("next")), 1);
    EXPECT_TRUE(show.value(QLatin1String("offset")).isNull()) << "nothing loaded, no offset";
    const QJsonArray expected{
        Parsed(R"({"number": 1, "title": "Welcome", "speaker": "Ana", "duration": 300,
                   "endsAt": null, "warning": 60, "scheduledStart": "10:00:00",
                   "scheduledEnd": "10:05:00", "actualStart": null, "actualEnd": null,
                   "endAction": "loadnext", "skip": false})"),
        Parsed(R"({"number": 2, "title": "Keynote", "speaker": "", "duration": null,
                   "endsAt": "11:00:00", "warning": null, "scheduledStart": "10:05:00",
                   "scheduledEnd": "11:00:00", "actualStart": null, "actualEnd": null,
                   "endAction": "runnext", "skip": false})"),
        Parsed(R"({"number": 3, "title": "Break", "speaker": "", "duration": 600,
                   "endsAt": null, "warning": null, "scheduledStart": null,
                   "scheduledEnd": null, "actualStart": null, "actualEnd": null,
                   "endAction": "none", "skip": true})"),
        Parsed(R"({"number": 4, "title": "Panel", "speaker": "", "duration": 1800,
                   "endsAt": null, "warning": null, "scheduledStart": "11:00:00",
                   "scheduledEnd": "11:30:00", "actualStart": null, "actualEnd": null,
                   "endAction": "none", "skip": false})"),
        Parsed(R"({"number": 5, "title": "Late <b>show</b>", "speaker": "", "duration": 600,
                   "endsAt": null, "warning": null, "scheduledStart": "00:30:00",
                   "scheduledEnd": "00:40:00", "actualStart": null, "actualEnd": null,
                   "endAction": "none", "skip": false})"),
        Parsed(R"({"number": 6, "title": "Film", "speaker": "", "duration": null,
                   "endsAt": null, "endsAtTimecode": "01:10:00:00",
                   "startAtTimecode": "01:00:00:29", "warning": null,
                   "scheduledStart": "00:40:00", "scheduledEnd": "00:49:59",
                   "actualStart": null, "actualEnd": null, "endAction": "none",
                   "skip": false})"),
        Parsed(R"({"number": 7, "title": "On tape", "speaker": "", "duration": 60,
                   "endsAt": null, "startAtTimecode": "02:00:00:00", "warning": null,
                   "scheduledStart": "00:49:59", "scheduledEnd": "00:50:59",
                   "actualStart": null, "actualEnd": null, "endAction": "none",
                   "skip": false})"),
    };
    const QJsonArray cues = show.value(QLatin1String("cues")).toArray();
    // Cue objects are compared whole, so any extra key, such as a timecode key on a cue without
    // one, fails the comparison.
    ASSERT_EQ(cues.size(), expected.size());
    for (qsizetype i = 0; i < cues.size(); ++i)
        EXPECT_EQ(cues[i].toObject(), expected[i].toObject())
            << "cue " << i + 1 << ": " << QJsonDocument(cues[i].toObject()).toJson().toStdString();
    // QJsonObject::keys() is sorted, and the show section has exactly these five keys.
    EXPECT_EQ(show.keys(), (QStringList{QStringLiteral("cues"), QStringLiteral("current"),
                                        QStringLiteral("file"), QStringLiteral("next"),
                                        QStringLiteral("offset")}));

    // A new show has no file yet.
    world.document.New();
    // After New, file reads null rather than an empty string.
    EXPECT_TRUE(ShowState(world).value(QLatin1String("file")).isNull());
}

// Load takes a zero-based index, while the state's current and next are one-based. offset is how
// many seconds the show runs behind its schedule. actualStart and actualEnd are wall-clock times.
TEST(RemoteShowState, FollowsTheRunWithActualTimesAndTheOffset) {
    ShowWorld world;
    world.OpenThree(); // 10:00 to 10:01, 10:03, 10:06
    // The first cue is scheduled for 10:00:00 and loaded ten seconds later, so actualStart reads
    // 10:00:10 and the offset is 10.
    world.clock.second = kTenOClock + 10;
    ASSERT_TRUE(world.document.Runner().Load(0));
    world.engine.actRun.Execute();
    world.Seconds(5);
    QJsonObject show = ShowState(world);
    EXPECT_EQ(show.value(QLatin1String("current")), 1);
    EXPECT_EQ(show.value(QLatin1String("next")), 2);
    EXPECT_EQ(show.value(QLatin1String("offset")), 10) << "started ten seconds late";
    QJsonObject first = show.value(QLatin1String("cues")).toArray()[0].toObject();
    EXPECT_EQ(first.value(QLatin1String("actualStart")), QStringLiteral("10:00:10"));
    EXPECT_TRUE(first.value(QLatin1String("actualEnd")).isNull()) << "still running";

    // Paused, the count stands while the clock goes on: the show falls further behind.
    world.engine.actPause.Execute();
    // Twenty paused seconds pass while the count stands, and the offset grows from 10 to 30.
    world.clock.second += 20;
    show = ShowState(world);
    EXPECT_EQ(show.value(QLatin1String("offset")), 30);

    // Moving on ends the first cue at the current wall clock: 10:00:15 plus 20 paused seconds
    // gives 10:00:35.
    world.document.Runner().actNext.Execute();
    show = ShowState(world);
    EXPECT_EQ(show.value(QLatin1String("current")), 2);
    EXPECT_EQ(show.value(QLatin1String("next")), 3);
    first = show.value(QLatin1String("cues")).toArray()[0].toObject();
    EXPECT_EQ(first.value(QLatin1String("actualEnd")), QStringLiteral("10:00:35"));
}

// The rows run in order against one show of four cues: Welcome 60, Keynote 120, Panel 180 and
// Welcome 30. Each expects a status, the cue loaded afterwards, and, when given, the exact error
// text. Malformed numbers or titles answer 400 and leave the loaded cue alone. A title match
// ignores case, must match the whole title, and takes the first cue that has it.
TEST(RemoteShowCommands, RunTheRunnersCommandsAndLoadByNumberOrTitle) {
    struct Case {
        const char* name;
        const char* command;
        const char* arguments;
        int status;
        // The cue loaded afterwards, 0 for none.
        int current;
        // An empty error means the text is not checked. Only the status and the loaded cue are
        // checked for that row.
        const char* error = "";
    } cases[] = {
        {"previous with nothing loaded", "previous", "{}", 409, 0, "there is no previous cue"},
        {"next loads where the show begins", "next", "{}", 200, 1},
        {"next", "next", "{}", 200, 2},
        {"previous", "previous", "{}", 200, 1},
        {"load by number", "load", R"({"number": 4})", 200, 4},
        {"next past the last cue", "next", "{}", 409, 4, "there is no next cue"},
        {"run next past the last cue", "runnext", "{}", 409, 4, "there is no next cue"},
        {"load by title, case ignored", "load", R"({"title": "kEYNOTE"})", 200, 2},
        {"the first cue of that title", "load", R"({"title": "Welcome"})", 200, 1},
        {"a number that names no cue", "load", R"({"number": 5})", 409, 1, "no cue is numbered 5"},
        {"a title no cue has", "load", R"({"title": "Keynote 2"})", 409, 1,
         "no cue is titled \"Keynote 2\""},
        {"a title that is only part of one", "load", R"({"title": "Key"})", 409, 1},
        {"number 0", "load", R"({"number": 0})", 400, 1},
        {"a negative number", "load", R"({"number": -2})", 400, 1},
        {"a fraction", "load", R"({"number": 1.5})", 400, 1},
        {"a number as a text", "load", R"({"number": "2"})", 400, 1},
        {"a number past any int", "load", R"({"number": 1e12})", 400, 1},
        {"both number and title", "load", R"({"number": 2, "title": "Keynote"})", 400, 1,
         "give exactly one of \"number\", \"title\""},
        {"neither", "load", "{}", 400, 1},
        {"an empty title", "load", R"({"title": ""})", 400, 1},
        {"a title on two lines", "load", R"({"title": "Key\nnote"})", 400, 1},
        {"an unknown field", "next", R"({"number": 2})", 400, 1},
        {"run next loads the next cue and runs it", "runnext", "{}", 200, 2},
    };
    ShowWorld world;
    // Two cues share the title "Welcome", so loading by title must pick the first one.
    world.Open(
        {CueOf("Welcome", 60), CueOf("Keynote", 120), CueOf("Panel", 180), CueOf("Welcome", 30)});
    const TRemoteTarget target{world.engine, &world.document};
    // Each row sees the show as the rows before it left it: "load by number" loads the second
    // Welcome, so loading "Welcome" by title must go back to the first.
    for (const Case& c : cases) {
        const TRemoteCommand* command = RemoteCommandNamed(c.command);
        ASSERT_NE(command, nullptr) << c.name;
        const TRemoteAnswer answer =
            RunRemoteCommand(target, *command, QJsonDocument::fromJson(c.arguments).object());
        EXPECT_EQ(answer.Status, c.status) << c.name << ": " << answer.Error.toStdString();
        // Tests the first character, which is non-zero only when the row gives an error text.
        if (*c.error) {
            EXPECT_EQ(answer.Error, QString::fromUtf8(c.error)) << c.name;
        }
        EXPECT_EQ(world.Current(), c.current) << c.name;
    }
    // The final "runnext" row loaded cue 2, Keynote, and started it, so the counter runs with
    // Keynote's 120 seconds.
    EXPECT_EQ(world.engine.CurrentState(), CounterState::Running) << "run next ran it";
    EXPECT_EQ(world.engine.Counter.Count, 120);
}

// Each title character is outside the Basic Multilingual Plane. The limit kLongestCueTitle counts
// characters, not UTF-16 units, for both the cue title and the requested title.
TEST(RemoteShowCommands, TitlesAreCountedInCharactersUpToTheEditorsLimit) {
    ShowWorld world;
    QString longest;
    for (std::size_t i = 0; i < kLongestCueTitle; ++i)
        longest += QString::fromUcs4(U"\U0001F3A4", 1);
    // The title reaches the cue as UTF-8 through toStdString.
    world.Open({CueOf("Welcome", 60), CueOf(longest.toStdString(), 60)});
    const TRemoteTarget target{world.engine, &world.document};
    const TRemoteCommand& load = *RemoteCommandNamed("load");
    // One character over the limit is refused with 400 before any cue is searched.
    EXPECT_EQ(
        RunRemoteCommand(target, load, {{QStringLiteral("title"), longest + QLatin1Char('x')}})
            .Status,
        400);
    // A title exactly at the limit matches cue 2 and loads it.
    EXPECT_EQ(RunRemoteCommand(target, load, {{QStringLiteral("title"), longest}}).Status, 200);
    EXPECT_EQ(world.Current(), 2);
}

// Without an open show, each show command answers 409 with "no show is open" and is listed as
// disabled. This holds both for a target whose document is closed and for a bare engine with no
// document. Argument checks come first, so bad arguments still answer 400.
TEST(RemoteShowCommands, AreRefusedWhileNoShowIsOpenAndListedAsEnabledWhenTheyAre) {
    ShowWorld world;
    const TRemoteTarget target{world.engine, &world.document};
    const auto enabled = [&](const char* name) {
        return RemoteStateJson(target)
            .value(QLatin1String("commands"))
            .toObject()
            .value(QLatin1String(name));
    };
    const std::pair<const char*, QJsonObject> commands[] = {
        {"next", {}},
        {"previous", {}},
        {"runnext", {}},
        {"load", {{QStringLiteral("number"), 1}}},
    };
    for (const auto& [name, arguments] : commands) {
        const TRemoteAnswer answer = RunRemoteCommand(target, *RemoteCommandNamed(name), arguments);
        EXPECT_EQ(answer.Status, 409) << name;
        EXPECT_EQ(answer.Error, QStringLiteral("no show is open")) << name;
        EXPECT_EQ(enabled(name), false) << name;
        // The bare engine has no show document at all, and it refuses with 409 as well.
        EXPECT_EQ(RunRemoteCommand(world.engine, *RemoteCommandNamed(name), arguments).Status, 409)
            << name << " without a show document";
    }
    // Bad arguments are bad whether a show is open or not.
    EXPECT_EQ(RunRemoteCommand(target, *RemoteCommandNamed("load"), {{QStringLiteral("number"), 0}})
                  .Status,
              400);

    // Once a show is open, previous is disabled until a cue is loaded, because nothing is loaded
    // yet.
    world.OpenThree();
    EXPECT_EQ(enabled("next"), true);
    EXPECT_EQ(enabled("runnext"), true);
    EXPECT_EQ(enabled("previous"), false);
    EXPECT_EQ(enabled("load"), true);
    // Index 2 is the third and last of the three cues, so next becomes disabled and previous
    // enabled.
    world.document.Runner().Load(2);
    EXPECT_EQ(enabled("next"), false);
    EXPECT_EQ(enabled("previous"), true);
    world.document.Close();
    EXPECT_EQ(RunRemoteCommand(target, *RemoteCommandNamed("previous"), {}).Error,
              QStringLiteral("no show is open"));
}

// The keys' commands that change a count or the stage, as a sequence: each step's answer and
// what the engine then shows.
TEST(RemoteCommands, MinutesBlackoutAndAttentionDoWhatTheirKeysDo) {
    // The steps share one engine, prepared with a 600-second count, so each step sees what the
    // earlier ones left. A minute added while stopped raises the count by 60, from 600 to 660, and
    // taking it off returns it to 600. Blackout needs a boolean "on" and is idempotent. A
    // malformed step changes neither the count nor the blackout.
    EngineWorld world;
    world.Prepare(0, 600);
    TTimerEngine& e = world.engine;
    const struct {
        const char* name;
        const char* command;
        const char* arguments;
        int status;
        std::int32_t count;
        bool blackout;
    } steps[] = {
        {"a minute added while stopped goes on the start", "addminute", "{}", 200, 660, false},
        {"taken again", "takeminute", "{}", 200, 600, false},
        {"an unknown field", "addminute", R"({"minutes": 2})", 400, 600, false},
        {"blackout without saying which", "blackout", "{}", 400, 600, false},
        {"blackout on", "blackout", R"({"on": true})", 200, 600, true},
        {"blackout on while on stays on", "blackout", R"({"on": true})", 200, 600, true},
        {"blackout off", "blackout", R"({"on": false})", 200, 600, false},
        {"blackout off while off stays off", "blackout", R"({"on": false})", 200, 600, false},
        {"blackout as a number", "blackout", R"({"on": 1})", 400, 600, false},
        {"attention", "attention", "{}", 200, 600, false},
    };
    for (const auto& s : steps) {
        const TRemoteCommand* command = RemoteCommandNamed(s.command);
        ASSERT_NE(command, nullptr) << s.name;
        const QJsonObject arguments = QJsonDocument::fromJson(s.arguments).object();
        EXPECT_EQ(RunRemoteCommand(e, *command, arguments).Status, s.status) << s.name;
        EXPECT_EQ(e.Counter.Count, s.count) << s.name;
        EXPECT_EQ(e.Blackout(), s.blackout) << s.name;
    }
    // Attention answers 200 without touching the count or the blackout, and afterwards the
    // attention screen is showing.
    EXPECT_TRUE(e.AttentionShowing());
    const QJsonObject state = RemoteStateJson(e);
    // The state lists an entry for each of these four commands.
    for (const char* name : {"addminute", "takeminute", "blackout", "attention"})
        EXPECT_TRUE(state.value(QLatin1String("commands")).toObject().contains(QLatin1String(name)))
            << name;
}
