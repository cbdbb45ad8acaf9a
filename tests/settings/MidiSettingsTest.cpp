// SPDX-License-Identifier: GPL-3.0-or-later

// MIDI's section of the settings file: written only once MIDI was set up, read back as written,
// bad values taking their defaults.
#include "MidiSettings.hpp"
#include "EngineHarness.hpp"
#include "SettingsFile.hpp"
#include "TIniDocument.hpp"
#include "TempFolderTest.hpp"

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// Only the fixture's temporary folder and its helpers are needed.
class MidiSettingsFile : public TempFolderTest {};

TEST_F(MidiSettingsFile, NeverSetUpTheFileIsWrittenAsBeforeAndOnceSetUpTheSectionComesLast) {
    EngineWorld world;
    TWindowPlace place;
    const std::string without = PathOf("without.ini");
    const std::string path = PathOf("talk.ini");
    // The reference file is saved with no MIDI, remote or show settings at all.
    SaveSettingsFile(without, world.engine, place, false);
    TRemoteSettings remote;
    remote.Enabled = true;
    TShowSettings show;
    show.File = "/shows/day.csv";
    const TMidiSettings defaults;
    // Default MIDI settings write no section, so the file matches the reference byte for byte.
    SaveSettingsFile(path, world.engine, place, false, nullptr, nullptr, &defaults);
    EXPECT_EQ(Get(path), Get(without));

    TMidiSettings on;
    on.Enabled = true;
    on.InputPort = "desk:midi_out";
    on.ShowControl = false;
    on.ShowControlDevice = 12;
    on.Bindings[0] = "note 60 ch 1";
    on.Bindings[12] = "program 0 any";
    SaveSettingsFile(path, world.engine, place, false, &remote, &show, &on);
    const std::string text = Get(path);
    const auto at = [&text](const char* line) { return text.find(line); };
    ASSERT_NE(at("[MIDI]"), std::string::npos);
    // The written order is Remote, then Show, then MIDI last.
    EXPECT_GT(at("[MIDI]"), at("[Show]"));
    EXPECT_GT(at("[Show]"), at("[Remote]"));
    EXPECT_NE(at("Input Port=desk:midi_out"), std::string::npos);
    EXPECT_NE(at("MSC Device=12"), std::string::npos);
    EXPECT_NE(at("Run=note 60 ch 1"), std::string::npos);
    // A binding left unset is still written, with an empty value.
    EXPECT_NE(at("Run Next Cue=\r\n"), std::string::npos);

    TMidiSettings back;
    LoadSettingsFile(path, world.engine, place, nullptr, nullptr, &back);
    EXPECT_EQ(back, on);
    // Switched off again, the section stays, saying so.
    SaveSettingsFile(path, world.engine, place, false, nullptr, nullptr, &defaults);
    LoadSettingsFile(path, world.engine, place, nullptr, nullptr, &back);
    EXPECT_EQ(back, defaults);
    EXPECT_NE(Get(path).find("MSC Device=Any"), std::string::npos);
}

// "maybe" reads as off, and "MSC Device=127" falls back to -1. Binding text is trimmed of blanks
// but otherwise kept, even when it names an impossible note.
TEST_F(MidiSettingsFile, BadValuesTakeTheirDefaults) {
    const TIniDocument document = TIniDocument::FromBytes(
        "[MIDI]\r\nEnabled=maybe\r\nMSC=0\r\nMSC Device=127\r\nRun=  note 60 ch 1  \r\n"
        "Pause=note 300 ch 1\r\n");
    const TMidiSettings settings = LoadMidiSettings(document);
    EXPECT_FALSE(settings.Enabled);
    EXPECT_FALSE(settings.ShowControl);
    EXPECT_EQ(settings.ShowControlDevice, -1);
    EXPECT_EQ(settings.Bindings[0], "note 60 ch 1");
    // Kept as written: the map says what is wrong with it, and the operator can mend it.
    EXPECT_EQ(settings.Bindings[1], "note 300 ch 1");
}

} // namespace
