// SPDX-License-Identifier: GPL-3.0-or-later

#include "FileContent.hpp"
#include "EIniFileError.hpp"
#include "TIniDocument.hpp"
#include "TempFolderTest.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace quorvane;
using namespace quorvane::testing;
namespace fs = std::filesystem;

namespace {

// Tests run as root, which ignores permission bits: an unwritable target is made from a path
// whose folder is a regular file or does not exist, and a failing write from a file size limit.
class FileContentTest : public TempFolderTest {
protected:
    // Lists the temporary folder's names, sorted so they can be compared with an exact list
    // regardless of directory order. Any leftover temporary file then shows up as an extra name.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs `action` and returns the EIniFileError it throws. If nothing is thrown, it records a
    // failure and returns a placeholder Open error, so the caller's later expectations still have
    // a value to check.
    template <typename Action> static EIniFileError ErrorOf(Action action) {
        try {
            action();
        } catch (const EIniFileError& error) {
            return error;
        }
        ADD_FAILURE() << "no EIniFileError";
        return EIniFileError(EIniFileError::Operation::Open, "", 0);
    }
};

// CRLF lines ending in a blank line, the form a save writes. Saving a document parsed from this
// text therefore reproduces it byte for byte, and the dangling-link test compares against it
// directly.
const std::string oldContent = "[Times]\r\nStart Time=20\r\n\r\n";

} // namespace

// Three ways a path can lack a file: no entry, a missing folder, and a folder component that is a
// regular file. Each reads as no content and loads as a document with no sections, rather than
// throwing.
TEST_F(FileContentTest, AMissingFileIsAnEmptyDocument) {
    Put(PathOf("plain"), "x");
    for (const std::string& path :
         {PathOf("absent.ini"), PathOf("no-folder/quorvane.ini"), PathOf("plain/quorvane.ini")}) {
        EXPECT_FALSE(ReadFileContent(path).has_value()) << path;
        EXPECT_TRUE(TIniDocument::FromFile(path).SectionNames().empty()) << path;
    }
}

// A directory at the path exists but cannot be read as a file. Unlike a missing file, it raises an
// Open error with EISDIR, and the message is the quoted path followed by the system's text for
// that error.
TEST_F(FileContentTest, AnExistingFileThatCannotBeReadIsAnOpenErrorNamingThePath) {
    const std::string path = PathOf("quorvane.ini");
    fs::create_directory(path);
    const EIniFileError error = ErrorOf([&] { TIniDocument::FromFile(path); });
    EXPECT_EQ(error.FailedOperation(), EIniFileError::Operation::Open);
    EXPECT_EQ(error.ErrorCode(), EISDIR);
    EXPECT_EQ(error.Path(), path);
    EXPECT_EQ(std::string(error.what()),
              "Cannot open file \"" + path + "\". " + error.SystemErrorText());
    EXPECT_EQ(error.SystemErrorText(), "Is a directory");
}

// The file holds exactly what SaveToBytes returns, and the folder then holds only that one name,
// byte for byte as given. A successful save leaves no temporary file behind.
TEST_F(FileContentTest, SavesTheBytesAndLoadsThemBackUnderAUtf8Name) {
    const std::string path = PathOf("einstellungen-\xC3\xBC.ini");
    TIniDocument document = TIniDocument::FromBytes(oldContent);
    document.WriteString("Sound", "Timing", "/m\xC3\xBCsik/gong.wav");
    document.SaveToFile(path);
    EXPECT_EQ(Get(path), document.SaveToBytes());
    EXPECT_EQ(TIniDocument::FromFile(path).ReadString("Sound", "Timing", ""),
              "/m\xC3\xBCsik/gong.wav");
    EXPECT_EQ(Entries(), std::vector<std::string>{"einstellungen-\xC3\xBC.ini"});
}

// Each unwritable target fails at Create with the errno of the path lookup. Afterwards the folder
// still holds only the plain file, so a failed save creates nothing.
TEST_F(FileContentTest, AFolderThatCannotTakeTheFileIsACreateErrorNamingThePath) {
    Put(PathOf("plain"), "x");
    const std::pair<std::string, int> cases[] = {
        {PathOf("plain/quorvane.ini"), ENOTDIR},
        {PathOf("no-folder/quorvane.ini"), ENOENT},
    };
    for (const auto& [path, errorCode] : cases) {
        const EIniFileError error =
            ErrorOf([&] { TIniDocument::FromBytes(oldContent).SaveToFile(path); });
        EXPECT_EQ(error.FailedOperation(), EIniFileError::Operation::Create) << path;
        EXPECT_EQ(error.ErrorCode(), errorCode) << path;
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create file \"" + path + "\". " + error.SystemErrorText());
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"plain"});
}

TEST_F(FileContentTest, AWriteFailingHalfWayKeepsTheOldFileWholeAndLeavesNoTemporaryFile) {
    const std::string path = PathOf("quorvane.ini");
    Put(path, oldContent);
    TIniDocument document = TIniDocument::FromBytes(oldContent);
    // The 100000-byte value makes the saved bytes far exceed the 4096-byte limit set below, so the
    // write fails partway through.
    document.WriteString("Sound", "Timing", std::string(100000, 'x'));

    // Like a full disk: the limit lets the first bytes through and then refuses the rest.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that exceeding the limit makes the write fail with EFBIG, instead of
    // the signal ending the test process. The previous handler is put back after the save.
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays as saved, which lets the restoring
    // setrlimit raise the soft limit back.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The limit and the handler are restored right after the save and before any expectation, so
    // nothing in between can skip the restore and leave them in place for later tests.
    const EIniFileError error = ErrorOf([&] { document.SaveToFile(path); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);

    EXPECT_EQ(error.ErrorCode(), EFBIG);
    // The old content is intact and no temporary file remains. The save must therefore write
    // elsewhere and replace the target only after a complete write.
    EXPECT_EQ(Get(path), oldContent);
    EXPECT_EQ(Entries(), std::vector<std::string>{"quorvane.ini"});
}

TEST_F(FileContentTest, ReplacingKeepsPermissionBitsAndALinkStaysALink) {
    const std::string target = PathOf("real.ini");
    const std::string link = PathOf("link.ini");
    Put(target, oldContent);
    ::chmod(target.c_str(), 0640);
    fs::create_symlink("real.ini", link);

    // Saving through the link replaces the file it points to while the link itself remains. The
    // replacement keeps the 0640 mode set above.
    TIniDocument::FromBytes("[Times]\r\nStart Time=30\r\n").SaveToFile(link);

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Get(target), "[Times]\r\nStart Time=30\r\n\r\n");
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits of st_mode.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"link.ini", "real.ini"}));
}

namespace {

// Runs `action` on a thread of its own and waits for it with a generous bound: a call that
// blocks (a FIFO waiting for a writer, a device read without end) cannot be interrupted, so the
// test program ends with the failure instead of hanging.
template <typename Action> void ExpectReturns(const char* what, Action action) {
    // The promise is shared with the thread through a shared_ptr. The detached thread can then
    // still set it after this function has given up and returned.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> returned = done->get_future();
    // The thread is detached, not joined, because a thread blocked in a call cannot be joined. The
    // process exit below ends it instead.
    std::thread([done, action] {
        try {
            action();
        } catch (...) {
        }
        // The value is set after an exception too, since the catch swallows it. Only returning at
        // all is measured here; the expectations inside `action` report their own failures.
        done->set_value();
    }).detach();
    if (returned.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        std::fprintf(stderr, "%s did not return\n", what);
        std::fflush(stderr);
        // std::_Exit ends the process at once, without destructors or atexit handlers, so the
        // blocked thread cannot delay the exit.
        std::_Exit(1);
    }
}

} // namespace

TEST_F(FileContentTest, OnlyARegularFileIsReadAndNothingElseBlocksOrIsReadWithoutEnd) {
    const std::string fifo = PathOf("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string large = PathOf("large.ini");
    Put(large, "[Times]\r\n");
    // One byte over kMaxSettingsFileSize puts the file just past the bound.
    fs::resize_file(large, kMaxSettingsFileSize + 1); // sparse: costs no disk
    const std::string linkToDevice = PathOf("zero.ini");
    // The link's target is a device whose reads never end, so the check has to look at what the
    // link resolves to, not at the link.
    fs::create_symlink("/dev/zero", linkToDevice);
    const struct {
        const char* name;
        std::string path;
        std::string reason;
    } cases[] = {
        {"a FIFO without a writer", fifo, "It is not a regular file."},
        {"a character device read without end", "/dev/zero", "It is not a regular file."},
        {"a link to a character device", linkToDevice, "It is not a regular file."},
        {"a file beyond the bound", large,
         "It is larger than 64 MiB, too large for a settings file."},
    };
    for (const auto& c : cases) {
        // Each case runs under ExpectReturns, so a read that blocks on the FIFO or reads the
        // device forever ends the program instead of hanging the test run.
        ExpectReturns(c.name, [&] {
            const EIniFileError error = ErrorOf([&] { ReadFileContent(c.path); });
            EXPECT_EQ(error.FailedOperation(), EIniFileError::Operation::Open) << c.name;
            EXPECT_EQ(std::string(error.what()), "Cannot open file \"" + c.path + "\". " + c.reason)
                << c.name;
        });
    }
    // The bound itself is still a settings file.
    fs::resize_file(large, kMaxSettingsFileSize);
    // A file of exactly kMaxSettingsFileSize bytes is read in full, so the bound is inclusive.
    EXPECT_EQ(ReadFileContent(large)->size(), kMaxSettingsFileSize);
}

TEST_F(FileContentTest, ATargetThatIsNotARegularFileIsNeverReplaced) {
    const std::string fifo = PathOf("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string linkToFifo = PathOf("link.ini");
    fs::create_symlink("fifo.ini", linkToFifo);
    std::vector<std::string> targets = {fifo, linkToFifo};
    // A device node of our own, since replacing the system's would break the machine; making one
    // needs root, as CI runs.
    const std::string device = PathOf("null.ini");
    // mknod needs privilege. If it fails, the device case is left out and `targets` keeps two
    // entries, which the later checks allow for.
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0)
        targets.push_back(device);
    for (const std::string& path : targets) {
        ExpectReturns(path.c_str(), [&] {
            const EIniFileError error =
                ErrorOf([&] { TIniDocument::FromBytes(oldContent).SaveToFile(path); });
            EXPECT_EQ(error.FailedOperation(), EIniFileError::Operation::Create) << path;
            EXPECT_EQ(std::string(error.what()),
                      "Cannot create file \"" + path + "\". It is not a regular file.");
        });
    }
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_TRUE(fs::is_symlink(linkToFifo));
    if (targets.size() == 3) {
        EXPECT_TRUE(fs::is_character_file(fs::symlink_status(device)));
    }
    // The folder holds fifo.ini and link.ini, plus null.ini only when it was made, matching
    // targets one for one. Any extra entry would be a leftover temporary file.
    EXPECT_EQ(Entries().size(), targets.size()) << "no temporary file is left";
}

TEST_F(FileContentTest, ADanglingLinkIsAMissingFileAndIsWrittenThroughToItsTarget) {
    fs::create_directory(folder / "real");
    const struct {
        const char* name;
        std::string link;
        std::string linkText;
        std::string target;
    } cases[] = {
        {"a relative link", PathOf("relative.ini"), "real/new.ini", PathOf("real/new.ini")},
        {"an absolute link", PathOf("absolute.ini"), PathOf("real/abs.ini"),
         PathOf("real/abs.ini")},
        {"a link to a dangling link", PathOf("chain.ini"), "relative2.ini",
         PathOf("real/second.ini")},
    };
    // chain.ini points to relative2.ini, which itself dangles towards real/second.ini, so the save
    // must follow two links to reach its target.
    fs::create_symlink("real/second.ini", PathOf("relative2.ini"));
    for (const auto& c : cases) {
        fs::create_symlink(c.linkText, c.link);
        ExpectReturns(c.name, [&] {
            EXPECT_FALSE(ReadFileContent(c.link).has_value()) << c.name;
            TIniDocument::FromBytes(oldContent).SaveToFile(c.link);
        });
        EXPECT_TRUE(fs::is_symlink(c.link)) << c.name;
        EXPECT_EQ(Get(c.target), oldContent) << c.name;
        EXPECT_EQ(Get(c.link), oldContent) << c.name;
    }
    // The targets are created in real/, so that folder is checked for leftovers as well as the top
    // one.
    const std::vector<std::string> inReal = {"abs.ini", "new.ini", "second.ini"};
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder / "real"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, inReal) << "no temporary file is left beside the target";
}

TEST_F(FileContentTest, TemporaryFilesThatAKilledSaveLeftAreRemovedAtTheNextSave) {
    const std::string path = PathOf("talk.ini");
    Put(path, oldContent);
    // A writer that is surely gone: a child that has ended and been reaped.
    const pid_t gone = ::fork();
    if (gone == 0)
        std::_Exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string goneId = std::to_string(gone);
    // The test's parent process is still running, so its pid stands for a live writer.
    const std::string liveId = std::to_string(::getppid());
    // Old entries get a write time an hour back. A gone pid's file is removed at once, but a live
    // pid's only when old. Names for another file, with a suffix like "notes", or ending in .txt
    // are never touched.
    const struct {
        std::string name;
        bool old;
        bool removed;
    } cases[] = {
        {".talk.ini~quorvane-" + goneId + "-1a2b.tmp", false, true},
        {".talk.ini~quorvane-" + liveId + "-1a2b.tmp", true, true},
        // Another instance may be saving right now.
        {".talk.ini~quorvane-" + liveId + "-3c4d.tmp", false, false},
        // Not this program's, or not this file's.
        {".other.ini~quorvane-" + goneId + "-1a2b.tmp", false, false},
        {".talk.ini.tmp", true, false},
        {".talk.ini~quorvane-" + goneId + "-notes.tmp", true, false},
        {".talk.ini~quorvane-" + goneId + "-1a2b.txt", true, false},
    };
    for (const auto& c : cases) {
        Put(PathOf(c.name), "[Times]\r\nStart=");
        if (c.old) {
            const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
            fs::last_write_time(PathOf(c.name), hourAgo);
        }
    }
    // This save does the clean-up. The stray files are judged by their names and ages as set up
    // above.
    TIniDocument::FromBytes("[Times]\r\nStart Time=30\r\n").SaveToFile(path);
    EXPECT_EQ(Get(path), "[Times]\r\nStart Time=30\r\n\r\n");
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(PathOf(c.name)), !c.removed) << c.name;
    // Seven strays minus the two removed leave five, plus talk.ini makes six. So the save's own
    // temporary file must be gone too.
    EXPECT_EQ(Entries().size(), 6u) << "the save's own temporary file is gone too";
}
