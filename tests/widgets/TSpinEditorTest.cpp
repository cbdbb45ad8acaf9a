// SPDX-License-Identifier: GPL-3.0-or-later

#include "TSpinEditor.hpp"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

// Value reads the current text without changing it. Empty text is 0. Any text that is not a whole
// number, optionally signed, reads as the minimum 24. A number outside the range is returned as it
// is, without clamping.
TEST(TSpinEditor, ValueIsReadFromTheTextAsItStands) {
    // A minimum above zero tells "empty" (0) from "no number" (the minimum).
    TSpinEditor editor(24, 999, 2, 3);
    struct {
        const char* name;
        const char* text;
        int value;
    } cases[] = {
        {"empty text reads as zero", "", 0},
        {"a number reads as itself", "36", 36},
        {"a leading plus is a number", "+40", 40},
        {"a number below the range is taken as it is", "5", 5},
        {"letters read as the minimum", "abc", 24},
        {"a number with trailing letters reads as the minimum", "12x", 24},
        {"a lone minus reads as the minimum", "-", 24},
        {"a blank reads as the minimum", " ", 24},
    };
    // Each case also checks that reading the value never rewrites the text.
    for (const auto& c : cases) {
        editor.SetText(QLatin1String(c.text));
        EXPECT_EQ(editor.Value(), c.value) << c.name;
        EXPECT_EQ(editor.Text(), QLatin1String(c.text)) << c.name << ": the text is kept";
    }
}

// SetValue clamps into [24, 999] and writes the clamped number as the text.
TEST(TSpinEditor, ProgramValuesAndStepsAreClamped) {
    TSpinEditor editor(24, 999, 2, 3);
    struct {
        const char* name;
        int value;
        const char* text;
    } cases[] = {
        {"below the range", 5, "24"},
        {"above the range", 5000, "999"},
        {"inside the range", 500, "500"},
    };
    for (const auto& c : cases) {
        editor.SetValue(c.value);
        EXPECT_EQ(editor.Text(), QLatin1String(c.text)) << c.name;
    }
    // The step here is 2, so 998 + 2 = 1000, which is clamped to 999.
    editor.SetValue(998);
    editor.stepBy(1);
    EXPECT_EQ(editor.Text(), QStringLiteral("999")) << "a step stops at the maximum";
    // "abc" reads as the minimum 24; a step down gives 22, which is clamped back to 24.
    editor.SetText(QStringLiteral("abc"));
    editor.stepBy(-1);
    EXPECT_EQ(editor.Text(), QStringLiteral("24")) << "no number steps from the minimum";
}

// As this test shows, the third constructor argument is the step and the fourth limits how many
// characters typing can enter. Key Up gives 1000 + 50 = 1050, PageUp adds ten steps (500) to reach
// 1550, and typing "123456" over a selection keeps only "1234".
TEST(TSpinEditor, KeysStepAndPageAndTypingIsLimitedToItsDigits) {
    TSpinEditor interval(50, 5000, 50, 4);
    interval.SetValue(1000);
    interval.show();
    // The window must be exposed before focus and key clicks reach the editor.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&interval));
    interval.setFocus();
    QTest::keyClick(&interval, Qt::Key_Up);
    EXPECT_EQ(interval.Text(), QStringLiteral("1050"));
    QTest::keyClick(&interval, Qt::Key_PageUp);
    EXPECT_EQ(interval.Text(), QStringLiteral("1550")) << "a page is ten steps";
    interval.selectAll();
    QTest::keyClicks(&interval, QStringLiteral("123456"));
    EXPECT_EQ(interval.Text(), QStringLiteral("1234"));
}

// Each set value and each typed character that alters the text emits TextChanged with the new
// text. Here they are "7", "x" and "4"; the second SetValue(7) leaves the text as it is and emits
// nothing.
TEST(TSpinEditor, TextChangedOnEveryChangeOfTheTextWhoeverMadeIt) {
    TSpinEditor editor(0, 59, 1, 2);
    QSignalSpy changed(&editor, &TSpinEditor::TextChanged);
    editor.SetValue(7);
    editor.SetValue(7);
    editor.SetText(QStringLiteral("x"));
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // Selecting everything makes the typed "4" replace "x" rather than append to it.
    editor.selectAll();
    QTest::keyClick(&editor, Qt::Key_4);
    ASSERT_EQ(changed.count(), 3) << "the same value again changes nothing";
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("7"));
    EXPECT_EQ(changed.at(2).at(0).toString(), QStringLiteral("4"));
}

// On losing focus, text that holds no number is replaced by the value it reads as (the minimum, or
// 0 when empty). Any number, even one outside the range or with a plus sign, is left exactly as
// typed.
TEST(TSpinEditor, LeavingItShowsTextThatHoldsNoNumberAsTheValueItReadsAs) {
    QWidget window;
    auto* editor = new TSpinEditor(24, 999, 2, 3, &window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    // The window must be active for the focus move to "other" to take focus away from the editor.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    struct {
        const char* name;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"letters show the minimum", "ab", "24"},
        {"an emptied editor shows zero", "", "0"},
        {"a lone sign shows the minimum", "-", "24"},
        {"a number stays as typed, also outside the range", "5", "5"},
        {"a number with a plus stays as typed", "+40", "+40"},
    };
    for (const auto& c : cases) {
        editor->setFocus();
        editor->SetText(QLatin1String(c.typed));
        // The spy is created after SetText, so it counts only a rewrite made on losing focus.
        QSignalSpy changed(editor, &TSpinEditor::TextChanged);
        other->setFocus();
        EXPECT_EQ(editor->Text(), QLatin1String(c.shown)) << c.name;
        // One signal is expected exactly when the shown text differs from the typed text, and none
        // when it was kept.
        EXPECT_EQ(changed.count(), std::string(c.typed) == c.shown ? 0 : 1)
            << c.name << ": the shown value is a change of the text";
    }
}
