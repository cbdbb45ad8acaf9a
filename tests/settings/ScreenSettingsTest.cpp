// SPDX-License-Identifier: GPL-3.0-or-later

#include "ScreenSettings.hpp"
#include "EngineHarness.hpp"
#include "SettingsBinding.hpp"

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// Loads a settings text into a fresh engine's controls. Saved writes those controls over a
// document parsed from the given text, so sections and keys the save does not own stay as the text
// had them.
struct Loaded : EngineWorld {
    TWindowPlace place;
    TControls& c = engine.Controls;
    explicit Loaded(const std::string& file) {
        LoadSettings(TIniDocument::FromBytes(file), engine, place);
    }
    std::string Saved(const std::string& file) {
        TIniDocument doc = TIniDocument::FromBytes(file);
        SaveSettings(doc, engine, place, false);
        return doc.SaveToBytes();
    }
};

// The section names in file order, used to compare positions.
std::vector<std::string> Sections(const std::string& file) {
    return TIniDocument::FromBytes(file).SectionNames();
}

// The six sections every save writes, against which the Screens section's position is checked.
const std::vector<std::string> kSix{"Times", "Options", "Sound", "Windows", "Colours", "Message"};

TEST(ScreenSettings, AFileWithoutTheSectionLoadsAsBeforeAndIsWrittenWithItsSixSections) {
    // Written by a program that never had these settings, with a section of someone else's.
    const std::string old = Loaded("").Saved("") + "[Other]\r\nKey=1\r\n\r\n";
    Loaded w(old);
    EXPECT_EQ(w.c.MnDisplayScreen.Text(), "");
    EXPECT_FALSE(w.c.MnFullScreen.Checked());
    EXPECT_FALSE(w.c.cbFitTime.Checked());
    EXPECT_FALSE(w.c.cbFitMessage.Checked());
    // Everything at its default: the file comes back byte for byte.
    EXPECT_EQ(w.Saved(old), old);
}

TEST(ScreenSettings, TheSectionComesAfterTheSixAndBeforeAnyLaterOne) {
    const std::string six = Loaded("").Saved("");
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> sections;
    };
    const Case cases[] = {
        {"a file written from scratch", "", {}},
        {"a file of the six sections", six, {}},
        {"a section added by a later feature stays behind it",
         six + "[Remote]\r\nPort=1\r\n",
         {"Remote"}},
        {"the six in another order: behind the last of them",
         "[Message]\r\n[Unknown]\r\n[Times]\r\n",
         {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Loaded w(k.file);
        // Fit Time is turned on so that each save writes a Screens section whose position can be
        // checked.
        w.c.cbFitTime.SetChecked(true);
        const std::vector<std::string> names = Sections(w.Saved(k.file));
        const auto screens = std::find(names.begin(), names.end(), "Screens");
        ASSERT_NE(screens, names.end());
        for (const std::string& later : k.sections)
            EXPECT_LT(screens - names.begin(),
                      std::find(names.begin(), names.end(), later) - names.begin());
        // Screens must follow every one of the six, even when the file has them out of order,
        // while the later sections checked above stay behind it.
        for (const std::string& old : kSix)
            EXPECT_GT(screens - names.begin(),
                      std::find(names.begin(), names.end(), old) - names.begin())
                << old;
    }
    Loaded w("");
    w.c.MnDisplayScreen.SetText("HDMI-1");
    w.c.MnFullScreen.SetChecked(true);
    w.c.cbFitMessage.SetChecked(true);
    const std::string saved = w.Saved("");
    // A new section is preceded by a blank line, and its four keys are written in this fixed
    // order.
    EXPECT_NE(saved.find("\r\n\r\n[Screens]\r\nDisplay Screen=HDMI-1\r\nFull Screen=1\r\n"
                         "Fit Time=0\r\nFit Message=1\r\n\r\n"),
              std::string::npos)
        << saved;
    EXPECT_LT(saved.find("[Message]"), saved.find("[Screens]"));
}

TEST(ScreenSettings, ReadsByTheUsualTolerantRules) {
    struct Case {
        const char* name;
        const char* section;
        std::string screen;
        bool fullScreen, fitTime, fitMessage;
    };
    const Case cases[] = {
        {"every key", "[Screens]\nDisplay Screen=DP-2\nFull Screen=1\nFit Time=1\nFit Message=1",
         "DP-2", true, true, true},
        {"lower case names and blanks around the values",
         "[screens]\ndisplay screen =  HDMI-1 \nfull screen= 1", "HDMI-1", true, false, false},
        {"a word is no number: the default", "[Screens]\nFit Time=yes\nFull Screen=on", "", false,
         false, false},
        {"any number but 0 is on, hexadecimal too", "[Screens]\nFit Time=2\nFit Message=0x10", "",
         false, true, true},
        {"a screen name in UTF-8 passes unchanged", "[Screens]\nDisplay Screen=Bühne links",
         "Bühne links", false, false, false},
        {"keys in another section count for nothing", "[Windows]\nFull Screen=1\nFit Time=1", "",
         false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Loaded w(k.section);
        EXPECT_EQ(w.c.MnDisplayScreen.Text(), k.screen);
        EXPECT_EQ(w.c.MnFullScreen.Checked(), k.fullScreen);
        EXPECT_EQ(w.c.cbFitTime.Checked(), k.fitTime);
        EXPECT_EQ(w.c.cbFitMessage.Checked(), k.fitMessage);
    }
}

TEST(ScreenSettings, SettingsTurnedBackToTheirDefaultsAreSavedSo) {
    // Mixed-case key names, a non-zero number for on, and an unknown key "Mine" that the save must
    // keep.
    const std::string file = "[Screens]\r\ndisplay screen=DP-2\r\nFit Time=2\r\nMine=kept\r\n";
    Loaded w(file);
    EXPECT_TRUE(w.c.cbFitTime.Checked());
    w.c.cbFitTime.SetChecked(false);
    w.c.MnDisplayScreen.SetText("");
    const std::string saved = w.Saved(file);
    // Existing keys are rewritten in place under their usual spelling, and settings back at
    // default are written explicitly. The unknown key stays where it was, and keys missing from
    // the file are appended after it.
    EXPECT_NE(saved.find("[Screens]\r\nDisplay Screen=\r\nFit Time=0\r\nMine=kept\r\n"
                         "Full Screen=0\r\nFit Message=0\r\n"),
              std::string::npos)
        << saved;
    // Reloading the saved text confirms the explicit defaults read back as off and empty.
    Loaded again(saved);
    EXPECT_FALSE(again.c.cbFitTime.Checked());
    EXPECT_EQ(again.c.MnDisplayScreen.Text(), "");
}

} // namespace
