// SPDX-License-Identifier: GPL-3.0-or-later

#include "SettingsFile.hpp"

#include "EIniFileError.hpp"
#include "EngineHarness.hpp"
#include "TempFolderTest.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

using namespace quorvane;
using namespace quorvane::testing;
namespace fs = std::filesystem;

namespace {

// Tests run as root, which ignores permission bits: a folder that cannot take a file is made
// from a path whose parent does not exist or is a regular file.
class SettingsFileTest : public TempFolderTest {};

} // namespace

// The file is chosen from the first argument, then beside the executable with an .ini extension,
// then in the user folder; an argument that is not a settings file is refused and reported.
TEST_F(SettingsFileTest, ChoosesTheFileFromTheArgumentOrBesideTheExecutable) {
    // mine.ini is empty and still counts as a settings file, while notes.txt has '=' lines but no
    // line that opens a section, so it is refused.
    Put(PathOf("mine.ini"), "");
    Put(PathOf("notes.txt"), "Keynote 20 min\r\nPanel=45 min\r\n[not a section\r\n");
    Put(PathOf("late.ini"), "; written by hand\r\n[Times]\r\nStart Time=60\r\n");
    // The user folder is only passed in and joined with quorvane.ini; it does not need to exist.
    const std::string user = PathOf("user");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string executable;
        TSettingsChoice expected;
    } cases[] = {
        {"an existing argument",
         {PathOf("mine.ini"), "ignored"},
         PathOf("quorvane"),
         {PathOf("mine.ini"), SettingsSource::Argument, false}},
        {"a missing argument is reported",
         {PathOf("new.ini")},
         PathOf("quorvane"),
         {PathOf("new.ini"), SettingsSource::Argument, true}},
        {"a text without a section line is no settings file",
         {PathOf("notes.txt")},
         PathOf("quorvane"),
         {(fs::path(user) / "quorvane.ini").string(), SettingsSource::UserFolder, false}},
        {"a section after a comment is a settings file",
         {PathOf("late.ini")},
         PathOf("quorvane"),
         {PathOf("late.ini"), SettingsSource::Argument, false}},
        {"a relative argument stays relative",
         {"sub/../rel.ini"},
         PathOf("quorvane"),
         {"sub/../rel.ini", SettingsSource::Argument, true}},
        {"no extension gets one",
         {},
         PathOf("quorvane"),
         {PathOf("quorvane.ini"), SettingsSource::BesideExecutable, false}},
        {"an extension is replaced",
         {},
         PathOf("timer.bin"),
         {PathOf("timer.ini"), SettingsSource::BesideExecutable, false}},
        {"a folder that cannot take the file",
         {},
         PathOf("mine.ini/quorvane"),
         {(fs::path(user) / "quorvane.ini").string(), SettingsSource::UserFolder, false}},
        // Root may write there, and a file may be there already: still each user's own folder.
        {"installed in /usr/bin",
         {},
         "/usr/bin/quorvane",
         {(fs::path(user) / "quorvane.ini").string(), SettingsSource::UserFolder, false}},
        {"installed in /usr/local/bin",
         {},
         "/usr/local/bin/quorvane",
         {(fs::path(user) / "quorvane.ini").string(), SettingsSource::UserFolder, false}},
        {"installed in /opt",
         {},
         "/opt/quorvane/bin/quorvane",
         {(fs::path(user) / "quorvane.ini").string(), SettingsSource::UserFolder, false}},
        {"an installed program given a file",
         {PathOf("mine.ini")},
         "/usr/bin/quorvane",
         {PathOf("mine.ini"), SettingsSource::Argument, false}},
    };
    for (const Case& c : cases) {
        // Only the first argument is used; the second "ignored" entry has no effect on the choice.
        const TSettingsChoice got = ChooseSettingsFile(c.arguments, c.executable, user);
        EXPECT_EQ(got.Path, c.expected.Path) << c.name;
        EXPECT_EQ(got.Source, c.expected.Source) << c.name;
        EXPECT_EQ(got.ArgumentFileMissing, c.expected.ArgumentFileMissing) << c.name;
        // NotSettingsFile names the first argument only when there was an argument and the choice
        // still fell to the user folder; in every other case it must be empty.
        const bool refused = got.Source == SettingsSource::UserFolder && !c.arguments.empty();
        EXPECT_EQ(got.NotSettingsFile, refused ? c.arguments.front() : std::string()) << c.name;
    }
}

// Loading a missing file resets the engine to the defaults, so 77 becomes 10, and does not create
// the file.
TEST_F(SettingsFileTest, AMissingFileLoadsTheDefaultsAndIsCreatedBySaving) {
    EngineWorld world;
    TWindowPlace place;
    const std::string path = PathOf("quorvane.ini");
    world.engine.Counter.StartTime = 77;
    LoadSettingsFile(path, world.engine, place);
    EXPECT_EQ(world.engine.Counter.StartTime, 10);
    EXPECT_FALSE(fs::exists(path));

    SaveSettingsFile(path, world.engine, place, false);
    // rfind with position 0 can only match at the start, so this checks that the saved file begins
    // with these lines.
    EXPECT_EQ(Get(path).rfind("[Times]\r\nCounter Interval=1000\r\nStart Time=10\r\n", 0), 0u);
}

// The save parses the file again at save time, so keys added after loading survive, and the
// engine's new value replaces the loaded one.
TEST_F(SettingsFileTest, SavingStartsFromWhatTheFileHoldsAtClose) {
    EngineWorld world;
    TWindowPlace place;
    const std::string path = PathOf("quorvane.ini");
    Put(path, "[Times]\r\nStart Time=30\r\n");
    LoadSettingsFile(path, world.engine, place);
    EXPECT_EQ(world.engine.Counter.StartTime, 30);

    // Someone adds a key of their own while the program runs; it survives the save.
    Put(path, "[Times]\r\nStart Time=30\r\n[Mine]\r\nNote=kept\r\n");
    world.engine.Counter.StartTime = 45;
    SaveSettingsFile(path, world.engine, place, false);
    const std::string saved = Get(path);
    EXPECT_NE(saved.find("Start Time=45\r\n"), std::string::npos);
    EXPECT_NE(saved.find("[Mine]\r\nNote=kept\r\n"), std::string::npos);
}

TEST_F(SettingsFileTest, FilesThatCannotBeReadOrWrittenThrowAndChangeNothing) {
    EngineWorld world;
    TWindowPlace place;
    // A folder where the file should be cannot be read: loading changes no control.
    const std::string unreadable = PathOf("folder.ini");
    // A directory named like the settings file makes the load throw EIniFileError before any
    // control changes, so StartTime keeps 77.
    fs::create_directory(unreadable);
    world.engine.Counter.StartTime = 77;
    EXPECT_THROW(LoadSettingsFile(unreadable, world.engine, place), EIniFileError);
    EXPECT_EQ(world.engine.Counter.StartTime, 77);
    // Saving over the directory fails at the Open step and leaves the directory in place.
    try {
        SaveSettingsFile(unreadable, world.engine, place, false);
        ADD_FAILURE() << "saved over a folder";
    } catch (const EIniFileError& error) {
        EXPECT_EQ(error.FailedOperation(), EIniFileError::Operation::Open);
    }
    EXPECT_TRUE(fs::is_directory(unreadable));

    Put(PathOf("plain"), "x");
    // The parent path is a regular file, so the save fails at the Create step; the message names
    // the path, and the plain file keeps its content.
    const std::string unwritable = PathOf("plain/quorvane.ini");
    try {
        SaveSettingsFile(unwritable, world.engine, place, false);
        ADD_FAILURE() << "saved below a file";
    } catch (const EIniFileError& error) {
        EXPECT_EQ(error.FailedOperation(), EIniFileError::Operation::Create);
        EXPECT_NE(std::string(error.what()).find(unwritable), std::string::npos);
    }
    EXPECT_EQ(Get(PathOf("plain")), "x");
}

// SaveSettingsFileOrRecover returns no value on success. On failure it returns the error, which
// names the path, and writes the same content to the recovery path, with RecoveryError empty only
// when that write worked.
TEST_F(SettingsFileTest, ASessionEndThatCannotSaveWritesTheSameContentToTheRecoveryFile) {
    Put(PathOf("plain"), "x");
    fs::create_directory(PathOf("folder.ini"));
    const std::string recovery = PathOf("talk.ini.recovered");
    const struct {
        const char* name;
        std::string path;
        std::string recoveryPath;
        bool saved;
        bool recovered;
    } cases[] = {
        {"a file that can be written is saved", PathOf("talk.ini"), recovery, true, false},
        {"a folder that cannot take the file", PathOf("plain/talk.ini"), recovery, false, true},
        {"a file that cannot be read", PathOf("folder.ini"), recovery, false, true},
        {"a recovery file that cannot be written either", PathOf("plain/talk.ini"),
         PathOf("plain/talk.ini.recovered"), false, false},
    };
    for (const auto& c : cases) {
        EngineWorld world;
        TWindowPlace place;
        world.engine.Counter.StartTime = 45;
        std::error_code ignored;
        // Removes any recovery file left by the previous case; the error_code overload returns
        // without throwing when there is nothing to remove.
        fs::remove(recovery, ignored);
        const auto result =
            SaveSettingsFileOrRecover(c.path, c.recoveryPath, world.engine, place, false);
        EXPECT_EQ(!result.has_value(), c.saved) << c.name;
        EXPECT_EQ(fs::exists(recovery), c.recovered) << c.name;
        if (result) {
            EXPECT_NE(result->Error.find(c.path), std::string::npos) << c.name;
            EXPECT_EQ(result->RecoveryPath, c.recoveryPath) << c.name;
            // The last case tries to put the recovery file below the plain file too, so
            // RecoveryError is filled and no recovery file appears.
            EXPECT_EQ(result->RecoveryError.empty(), c.recovered) << c.name;
        }
        if (c.recovered) {
            // The recovery file holds the engine's settings, so the value set above appears in it.
            EXPECT_NE(Get(recovery).find("Start Time=45\r\n"), std::string::npos) << c.name;
        }
    }
    // The failed save and recovery leave the directory in place.
    EXPECT_TRUE(fs::is_directory(PathOf("folder.ini")));
}

// A file that will hold a PIN ends up as 0600; a file without one keeps its bits, and taking a PIN
// away does not widen them again.
TEST_F(SettingsFileTest, AFileThatHoldsThePinIsReadableByItsOwnerOnly) {
    // withPin sets a PIN, while withoutPin only enables the remote and leaves PIN unset.
    TRemoteSettings withPin;
    withPin.Listen = RemoteListen::Network;
    withPin.PIN = "0246";
    TRemoteSettings withoutPin;
    withoutPin.Enabled = true;
    const struct {
        const char* name;
        const char* before; // the file's content before the save; null for no file
        mode_t mode;        // and its permission bits
        const TRemoteSettings* remote;
        mode_t expected;
    } cases[] = {
        {"a new file given a PIN", nullptr, 0, &withPin, 0600},
        {"a file others could read, given a PIN", "[Times]\r\n", 0644, &withPin, 0600},
        {"a file whose PIN is kept as it is", "[Remote]\r\nPIN=13\r\n", 0664, nullptr, 0600},
        {"a file without a PIN keeps its bits", "[Times]\r\n", 0644, &withoutPin, 0644},
        {"a file whose PIN is taken away keeps the owner's bits", "[Remote]\r\nPIN=13\r\n", 0600,
         &withoutPin, 0600},
    };
    for (const auto& c : cases) {
        const std::string path = PathOf("talk.ini");
        std::error_code ignored;
        // Each case starts from no file, and a case with a null before value leaves it that way,
        // so its save creates the file.
        fs::remove(path, ignored);
        if (c.before) {
            Put(path, c.before);
            ::chmod(path.c_str(), c.mode);
        }
        EngineWorld world;
        TWindowPlace place;
        // A null remote means the save carries no new remote settings; the case that already holds
        // a PIN still ends at 0600 from 0664, so a PIN kept from the file also narrows the bits.
        SaveSettingsFile(path, world.engine, place, false, c.remote);
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0) << c.name;
        // Masking with 07777 keeps the permission and special bits and drops the file-type bits
        // from st_mode.
        EXPECT_EQ(status.st_mode & 07777, c.expected) << c.name;
    }
    // The session's last save, to the recovery file when the file itself cannot be written.
    Put(PathOf("plain"), "x");
    const std::string recovery = PathOf("talk.ini.recovered");
    EngineWorld world;
    TWindowPlace place;
    // Saving below a regular file fails, so this checks the bits of the recovery file, which also
    // holds the PIN.
    ASSERT_TRUE(SaveSettingsFileOrRecover(PathOf("plain/talk.ini"), recovery, world.engine, place,
                                          false, &withPin));
    struct stat status {};
    ASSERT_EQ(::stat(recovery.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}
