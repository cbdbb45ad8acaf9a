// SPDX-License-Identifier: GPL-3.0-or-later

// What the engine tells the display window to show: the pie, the message, the fonts and the
// operator's effects over the state.
#include "EngineHarness.hpp"

#include <gtest/gtest.h>
#include <set>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// c is a shorthand for the engine's controls within each test.
struct Shown : ::testing::Test, EngineWorld {
    TControls& c = engine.Controls;
};

} // namespace

// Each case builds a fresh EngineWorld, so the actions from one row cannot carry over to the next.
// The pie is expected only with the box ticked in modes 0 to 2, and not after expiry or a
// blackout.
TEST(TimePie, ShowsInTheCountingModesUntilExpiryOrBlackout) {
    enum Step { SetStart, Run, Expire, Dark };
    const struct {
        const char* name;
        bool box;
        int mode;
        Step step;
        bool visible;
    } cases[] = {
        {"counting down, stopped", true, 0, SetStart, true},
        {"counting up, running", true, 1, Run, true},
        {"through zero, running", true, 2, Run, true},
        {"the box unticked", false, 0, Run, false},
        {"a clock", true, 5, Run, false},
        {"no mode selected", true, -1, SetStart, false},
        {"expired", true, 0, Expire, false},
        {"blacked out", true, 3, Dark, false},
    };
    for (const auto& k : cases) {
        EngineWorld w;
        w.engine.Controls.cbShowTimePie.SetChecked(k.box);
        w.Prepare(k.mode, 60);
        // Every step except SetStart runs first; Jump then forces expiry and Blackout darkens the
        // display.
        if (k.step != SetStart)
            w.engine.actRun.Execute();
        if (k.step == Expire)
            w.engine.actJump.Execute();
        if (k.step == Dark)
            w.engine.actBlackout.Execute();
        EXPECT_EQ(w.engine.PieVisible(), k.visible) << k.name;
    }
}

// Sending shows the text with its surrounding tab and spaces trimmed. A message time of 2 clears
// it after 2000 ms of virtual time, while 0 keeps it until Clear is executed.
TEST_F(Shown, TheMessageShowsFromSendUntilClearOrTimeout) {
    c.edMessageTime.SetValue(2);
    EXPECT_EQ(engine.DisplayedMessage(), "");
    c.edtMessageText.SetText("\t Wrap up  ");
    EXPECT_EQ(engine.DisplayedMessage(), "") << "typing sends nothing";
    engine.actMessageSend.Execute();
    EXPECT_EQ(engine.DisplayedMessage(), "Wrap up");
    timers.Advance(2000);
    EXPECT_EQ(engine.DisplayedMessage(), "") << "the timeout clears it";

    c.edMessageTime.SetValue(0);
    engine.actMessageSend.Execute();
    EXPECT_EQ(engine.DisplayedMessage(), "Wrap up");
    timers.Advance(60000);
    EXPECT_EQ(engine.DisplayedMessage(), "Wrap up") << "a time of 0 keeps it";
    engine.actMessageClear.Execute();
    EXPECT_EQ(engine.DisplayedMessage(), "");
}

// The installed set stands in for the system's fonts. An empty size or 0 gives 48 points, text
// that is not a number gives the spin edit's minimum of 24, an empty name leaves the family unset,
// and an unknown font falls back to Arial.
TEST(DisplayFont, SizesInPointsWithFallbacks) {
    const std::set<std::string> installed{"DejaVu Serif", "Liberation Mono"};
    const TFontInstalled isInstalled = [&](const std::string& f) { return installed.count(f) > 0; };
    const struct {
        const char* name;
        const char* size;
        const char* family;
        TDisplayFont expected;
    } cases[] = {
        {"as set", "72", "DejaVu Serif", {"DejaVu Serif", 72}},
        {"an empty size is 48 points; an empty name keeps the family", "", "", {std::nullopt, 48}},
        {"a size that is no number reads as the minimum",
         "big",
         "Liberation Mono",
         {"Liberation Mono", 24}},
        {"a size of 0 is 48 points", "0", "DejaVu Serif", {"DejaVu Serif", 48}},
        {"a font that is not installed is Arial", "999", "No Such Font", {"Arial", 999}},
    };
    for (const auto& k : cases) {
        TTextEdit name;
        name.SetText(k.family);
        TSpinEdit size(24, 999, 24);
        size.SetText(k.size);
        EXPECT_EQ(ChooseDisplayFont(name, size, isInstalled), k.expected) << k.name;
    }
}

// Attention blinks and is hidden 125 ms in. Blackout turns on Dark and suppresses Attention; a
// second Blackout restores the blink, and after 3000 ms both Attention and Hidden are off.
TEST_F(Shown, BlackoutStandsOverTheAttentionBlink) {
    Prepare(0, 100);
    const auto effects = [&] { return engine.OperatorEffects(); };
    EXPECT_FALSE(effects().Dark);
    EXPECT_FALSE(effects().Attention);
    EXPECT_FALSE(effects().Hidden);

    engine.actAttention.Execute();
    EXPECT_TRUE(effects().Attention);
    EXPECT_FALSE(effects().Hidden);
    EXPECT_EQ(effects().AlertColour, kExpired);
    timers.Advance(125);
    EXPECT_TRUE(effects().Hidden) << "the blink's hidden half";

    engine.actBlackout.Execute();
    EXPECT_TRUE(effects().Dark);
    EXPECT_FALSE(effects().Attention) << "a dark stage stays dark";
    timers.Advance(125);
    EXPECT_TRUE(effects().Hidden);

    engine.actBlackout.Execute();
    EXPECT_TRUE(effects().Attention) << "the blink goes on after the blackout";
    timers.Advance(3000);
    EXPECT_FALSE(effects().Attention);
    EXPECT_FALSE(effects().Hidden);
}
