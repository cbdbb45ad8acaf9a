// SPDX-License-Identifier: GPL-3.0-or-later

#include "RemoteSettings.hpp"

#include "EngineHarness.hpp"
#include "SettingsFile.hpp"
#include "TIniDocument.hpp"
#include "TempFolderTest.hpp"

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// Parses the text as a settings file and reads only its remote section.
TRemoteSettings Loaded(std::string_view text) {
    return LoadRemoteSettings(TIniDocument::FromBytes(text));
}

class RemoteSettingsTest : public TempFolderTest {};

} // namespace

// Section and value names are matched without regard to case. badPort has only Enabled set, so
// "Enabled=5" reads as on, while "OSC=yes", the unknown listen value and ports 0, 70000 and "abc"
// all keep their defaults.
TEST(RemoteSettings, ReadsTolerantlyWithTheDefaultsForBadValues) {
    TRemoteSettings on;
    on.Enabled = true;
    on.Port = 8123;
    on.Listen = RemoteListen::Network;
    on.PIN = "1234";
    on.OSC = false;
    on.OSCFromNetwork = true;
    TRemoteSettings badPort;
    badPort.Enabled = true;
    struct Case {
        const char* name;
        const char* text;
        TRemoteSettings expected;
    } cases[] = {
        {"a file without the section", "[Times]\r\nStart Time=10\r\n", TRemoteSettings()},
        {"every key set",
         "[remote]\r\nEnabled=1\r\nPort=8123\r\nListen=network\r\nPIN=1234\r\nOSC=0\r\n"
         "OSC From Network=1\r\n",
         on},
        {"a port out of range, no number, an unknown listen value",
         "[Remote]\r\nEnabled=5\r\nPort=70000\r\nListen=Everywhere\r\nOSC=yes\r\n", badPort},
        {"a port that is no number", "[Remote]\r\nEnabled=1\r\nPort=abc\r\n", badPort},
        {"port zero", "[Remote]\r\nEnabled=1\r\nPort=0\r\n", badPort},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Loaded(c.text), c.expected) << c.name;
}

// The reference file comes from a save given no remote settings at all.
TEST_F(RemoteSettingsTest, TheSectionIsWrittenAfterTheSixOnlyOnceItHoldsSomething) {
    EngineWorld world;
    TWindowPlace place;
    const std::string path = PathOf("quorvane.ini");
    const std::string without = PathOf("without.ini");
    SaveSettingsFile(without, world.engine, place, false);

    // Defaults and no section: the file is byte for byte what a program without the remote
    // writes.
    const TRemoteSettings defaults;
    SaveSettingsFile(path, world.engine, place, false, &defaults);
    EXPECT_EQ(Get(path), Get(without));

    TRemoteSettings on;
    on.Enabled = true;
    on.PIN = "9876";
    SaveSettingsFile(path, world.engine, place, false, &on);
    const std::string written = Get(path);
    // rfind with position 0 returning 0 is a prefix test: the remote section is appended after the
    // six sections, which stay unchanged.
    EXPECT_EQ(written.rfind(Get(without), 0), 0u) << "the six sections come first, unchanged";
    // Only Enabled and PIN were set, so this text also shows the defaults written for the port,
    // listen mode and both OSC keys.
    EXPECT_EQ(written.substr(Get(without).size()),
              "[Remote]\r\nEnabled=1\r\nPort=4610\r\nListen=Local\r\nPIN=9876\r\nOSC=1\r\n"
              "OSC From Network=0\r\n\r\n");

    // Switched off again: the section stays, so the port and PIN are kept for next time.
    TRemoteSettings off = on;
    off.Enabled = false;
    // Disabling writes Enabled=0 but keeps the port and PIN, which load back unchanged.
    SaveSettingsFile(path, world.engine, place, false, &off);
    TRemoteSettings back;
    LoadSettingsFile(path, world.engine, place, &back);
    EXPECT_EQ(back, off);

    // A save that does not know the remote leaves its section as the file has it.
    SaveSettingsFile(path, world.engine, place, false);
    LoadSettingsFile(path, world.engine, place, &back);
    EXPECT_EQ(back, off);
}

// In both orders, Screens lands before Remote, and Remote appears exactly once.
TEST_F(RemoteSettingsTest, TheScreensSectionComesBeforeTheRemoteOneWhicheverWasWrittenFirst) {
    TWindowPlace place;
    TRemoteSettings on;
    on.Enabled = true;
    struct Case {
        const char* name;
        bool remoteFirst;
    };
    for (const Case c : {Case{"both written by one save", false},
                         Case{"the remote section already in the file", true}}) {
        EngineWorld world;
        const std::string path = PathOf(std::string(c.name) + ".ini");
        if (c.remoteFirst)
            SaveSettingsFile(path, world.engine, place, false, &on);
        // Checking Fit Time moves a setting off its default, which makes the save write a Screens
        // section.
        world.engine.Controls.cbFitTime.SetChecked(true);
        SaveSettingsFile(path, world.engine, place, false, &on);
        const std::string written = Get(path);
        const std::size_t screens = written.find("[Screens]\r\n");
        const std::size_t remote = written.find("[Remote]\r\n");
        ASSERT_NE(screens, std::string::npos) << c.name << "\n" << written;
        ASSERT_NE(remote, std::string::npos) << c.name << "\n" << written;
        EXPECT_LT(screens, remote) << c.name << "\n" << written;
        // Searching on from just past the first match checks that the section was not written a
        // second time.
        EXPECT_EQ(written.find("[Remote]", remote + 1), std::string::npos) << c.name;
        TRemoteSettings back;
        LoadSettingsFile(path, world.engine, place, &back);
        EXPECT_EQ(back, on) << c.name;
        EXPECT_TRUE(world.engine.Controls.cbFitTime.Checked()) << c.name;
    }
}
