// SPDX-License-Identifier: GPL-3.0-or-later

#include "ColourConversion.hpp"
#include "DisplayWorld.hpp"
#include "FittedFont.hpp"
#include "InkBox.hpp"
#include "TDisplayLabel.hpp"
#include "TVrPercentPie.hpp"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>
#include <set>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

struct Fit : ::testing::Test, DisplayWorld {
    Fit() {
        c.cbBorderless.SetChecked(true); // the outer bounds are the client area
        c.edTimeFontSize.SetValue(36);
        c.edMessageFontSize.SetValue(72);
    }
    QImage Grab(QWidget* label) { return display.grab(label->geometry()).toImage(); }
    int TimePixels() const { return QFontInfo(display.LaTime->font()).pixelSize(); }
};

struct FillCase {
    const char* name;
    int messageMode;
    const char* message;
    int start; // seconds, in "Count Down (T+ to Tmin)" with full width
    QSize window;
    bool widthBinds; // the label is wider than the digits' shape: their height fills it
};

TEST_F(Fit, FittedDigitsFillTheirLabelWithinTheMarginInEveryMessageMode) {
    const FillCase cases[] = {
        {"the time alone", 0, "", 35999, {1280, 720}, true},
        {"the lower half under a message", 1, "Wrap up", 7200, {1100, 620}, true},
        {"the upper half over an empty message half", 3, "", 59, {900, 500}, true},
        {"auto centre without a message: the whole window", 4, "", 3600, {700, 700}, true},
        {"below with a message, a wide short window", 3, "Two minutes", 125, {1500, 300}, false},
    };
    for (const FillCase& k : cases) {
        SCOPED_TRACE(k.name);
        c.edMessageMode.SetItemIndex(k.messageMode);
        Prepare(2, k.start);
        Show(10, 10, k.window.width(), k.window.height());
        SendMessage(k.message);
        c.cbFitTime.SetChecked(true);
        display.ApplyFitting();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
        const QImage time = Grab(display.LaTime);
        const QRect ink = InkBox(time, ToQColor(kStop));
        ASSERT_FALSE(ink.isEmpty());
        // Whole: no digit touches an edge of its label, so none is cut.
        EXPECT_GT(ink.left(), 0);
        EXPECT_GT(ink.top(), 0);
        EXPECT_LT(ink.right(), time.width() - 1);
        EXPECT_LT(ink.bottom(), time.height() - 1);
        // Filling: the digits span the label but for the margin and their side bearings, or,
        // in a wide short label, its height but for the room of accents and descenders.
        const int margin = time.width() * kFitMarginPercent / 100;
        EXPECT_GE(ink.left(), margin - 1);
        if (k.widthBinds) {
            EXPECT_LE(time.width() - 1 - ink.right(), 2 * margin + time.width() / 20);
            EXPECT_GT(ink.width(), time.width() * 8 / 10);
        } else {
            EXPECT_GT(ink.height(), time.height() / 2);
        }

        // Fitting off: the digits are back at their size in points.
        c.cbFitTime.SetChecked(false);
        display.ApplyFitting();
        EXPECT_LT(InkBox(Grab(display.LaTime), ToQColor(kStop)).height(), ink.height() / 2);
        display.hide();
    }
}

TEST_F(Fit, TheDigitsKeepTheirSizeThroughAMinuteOfClockTicksAndTheirFlashing) {
    c.cbFitTime.SetChecked(true);
    clock.second = 13 * 3600 + 59 * 60 + 30;
    Prepare(5, 0); // 24 hour clock with seconds
    Show(0, 0, 1600, 500);
    display.ApplyFitting();
    engine.actRun.Execute();
    const int fitted = TimePixels();
    ASSERT_GT(fitted, 100);
    const int tick = engine.SecondTimer->Interval();
    std::set<QString> texts;
    for (int n = 1; n <= 60000 / tick; ++n) {
        clock.second = 13 * 3600 + 59 * 60 + 30 + static_cast<int>((timers.now + tick) / 1000);
        timers.Advance(tick);
        texts.insert(display.LaTime->text());
        ASSERT_EQ(TimePixels(), fitted) << display.LaTime->text().toStdString();
    }
    EXPECT_GE(texts.size(), 59u); // the minute crossed the hour: every digit changed

    // Digits that flash keep their size in the hidden half.
    engine.actSetStartTime.Execute();
    Prepare(0, 600);
    c.edStopDisplayMode.SetItemIndex(2);
    engine.ApplyCounterState(CounterState::Stopped);
    const int counting = TimePixels();
    bool blanked = false;
    for (int n = 0; n < 6; ++n) {
        timers.Advance(engine.FlashTimer->Interval());
        blanked = blanked || display.LaTime->text().isEmpty();
        EXPECT_EQ(TimePixels(), counting);
    }
    EXPECT_TRUE(blanked);
}

TEST_F(Fit, TheSizeFollowsTheWindowAndTheFontNameButNotTheSetSize) {
    c.cbFitTime.SetChecked(true);
    Prepare(0, 600);
    Show(0, 0, 800, 400);
    display.ApplyFitting();
    const int small = TimePixels();
    display.resize(1600, 400);
    const int large = TimePixels();
    EXPECT_GT(large, small * 3 / 2);
    c.edTimeFontSize.SetValue(200);
    display.ApplyDisplayFonts();
    EXPECT_EQ(TimePixels(), large);
    c.edTimeFontName.SetText("Liberation Sans");
    display.ApplyDisplayFonts();
    EXPECT_EQ(display.LaTime->font().family(), QStringLiteral("Liberation Sans"));
    EXPECT_NE(TimePixels(), large);
    // The pie stays on the middle of the digits, which grew with the window.
    c.cbShowTimePie.SetChecked(true);
    c.edMessageMode.SetItemIndex(3);
    display.RefreshTimePie();
    const QRect pie = display.PieChart->geometry();
    const QRect time = display.LaTime->geometry();
    const int digitHalf = QFontMetrics(display.LaTime->font()).height() / 2;
    EXPECT_NEAR(pie.center().y(), time.bottom() - digitHalf, 2);
}

TEST_F(Fit, AFittedMessageShrinksUntilEveryLineShowsWhole) {
    const char* text = "The speaker after you is waiting, please finish your sentence and thank "
                       "the audience";
    c.edMessageMode.SetItemIndex(3); // the message in the lower half
    Prepare(0, 600);
    Show(0, 0, 640, 360);
    display.ApplyDisplayFonts();
    SendMessage(text);
    const QColor colour = display.lblMessage->TextColour();

    // As set: the lines run out of the label and the last ones are cut.
    QImage message = Grab(display.lblMessage);
    QRect ink = InkBox(message, colour);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_EQ(ink.bottom(), message.height() - 1);

    c.cbFitMessage.SetChecked(true);
    display.ApplyFitting();
    message = Grab(display.lblMessage);
    ink = InkBox(message, colour);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LT(ink.bottom(), message.height() - 1);
    EXPECT_GT(ink.top(), 0);
    const int setPixels = QFontInfo(display.lblMessage->SetFont()).pixelSize();
    EXPECT_LT(QFontInfo(display.lblMessage->font()).pixelSize(), setPixels);

    // A short message keeps the size it was set to.
    SendMessage("Thanks");
    EXPECT_EQ(QFontInfo(display.lblMessage->font()).pixelSize(), setPixels);
}

} // namespace
