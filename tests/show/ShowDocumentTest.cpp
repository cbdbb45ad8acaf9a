// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShowDocument.hpp"

#include "ShowCsv.hpp"
#include "ShowFileWriter.hpp"
#include "TempFolderTest.hpp"
#include "engine/EngineHarness.hpp"
#include "show/PostQueue.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

namespace fs = std::filesystem;

TCue Cue(std::string title, std::int32_t duration = 60) {
    TCue cue;
    cue.Title = std::move(title);
    cue.Duration = duration;
    return cue;
}

TShow ShowOf(std::vector<TCue> cues) {
    TShow show;
    show.Cues = std::move(cues);
    return show;
}

std::vector<std::string> Titles(const TShow& show) {
    std::vector<std::string> titles;
    for (const TCue& cue : show.Cues)
        titles.push_back(cue.Title);
    return titles;
}

// A real document on a real file in a fresh folder, on virtual time.
class ShowDocumentTest : public TempFolderTest, protected EngineWorld {
protected:
    PostQueue posted;
    TShowDocument document{engine, clock, posted.Poster()};
    std::string path;
    int changed = 0;

    ShowDocumentTest() {
        document.Changed.Watch([this] { ++changed; });
    }

    // The four cues A to D, in a file of their own, open.
    void OpenFour() {
        path = PathOf("show.csv");
        Put(path, WriteShowCsv(ShowOf({Cue("A"), Cue("B", 120), Cue("C", 180), Cue("D", 240)})));
        ASSERT_FALSE(document.Open(path));
    }
    // Every edit in the file, and what the writer posted run.
    void Settle() {
        document.Flush();
        posted.Run();
    }
    void Rename(std::size_t index, std::string title) {
        TCue cue = document.Show().Cues[index];
        cue.Title = std::move(title);
        ASSERT_TRUE(document.Replace(index, std::move(cue)));
    }
};

TEST_F(ShowDocumentTest, EachEditUndoneAndRedoneRestoresTheShowAndTheFile) {
    struct Row {
        const char* name;
        std::function<bool(TShowDocument&)> edit;
        std::vector<std::string> after;
    };
    const Row rows[] = {
        {"insert",
         [](TShowDocument& d) { return d.Insert(1, Cue("New")); },
         {"A", "New", "B", "C", "D"}},
        {"add",
         [](TShowDocument& d) { return d.Add(Cue("New")) == 4; },
         {"A", "B", "C", "D", "New"}},
        {"delete the first", [](TShowDocument& d) { return d.Delete(0); }, {"B", "C", "D"}},
        {"delete the last", [](TShowDocument& d) { return d.Delete(3); }, {"A", "B", "C"}},
        {"move up", [](TShowDocument& d) { return d.Move(3, 0); }, {"D", "A", "B", "C"}},
        {"move down", [](TShowDocument& d) { return d.Move(0, 2); }, {"B", "C", "A", "D"}},
        {"replace",
         [](TShowDocument& d) { return d.Replace(2, Cue("C2", 999)); },
         {"A", "B", "C2", "D"}},
        {"duplicate", [](TShowDocument& d) { return d.Duplicate(1); }, {"A", "B", "B", "C", "D"}},
        // The timecode columns come into the file with the edit and go with its undo.
        {"replace with a cue that counts to a timecode",
         [](TShowDocument& d) {
             TCue cue = Cue("Roll", 0);
             cue.EndsAtTimecode = TTimecode{1, 2, 0, 29, kCueTimecodeRate};
             cue.StartAtTimecode = TTimecode{1, 0, 0, 0, kCueTimecodeRate};
             return d.Replace(1, cue);
         },
         {"A", "Roll", "C", "D"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OpenFour();
        const TShow before = document.Show();
        const std::string fileBefore = Get(path);

        ASSERT_TRUE(row.edit(document));
        Settle();
        const TShow after = document.Show();
        const std::string fileAfter = Get(path);
        EXPECT_EQ(Titles(after), row.after);
        EXPECT_EQ(fileAfter, WriteShowCsv(after));
        EXPECT_EQ(ReadShowCsv(fileAfter), ShowOrError(after));
        EXPECT_TRUE(document.CanUndo());
        EXPECT_FALSE(document.CanRedo());

        ASSERT_TRUE(document.Undo());
        Settle();
        EXPECT_EQ(document.Show(), before);
        EXPECT_EQ(Get(path), fileBefore);
        EXPECT_FALSE(document.CanUndo());
        EXPECT_TRUE(document.CanRedo());

        ASSERT_TRUE(document.Redo());
        Settle();
        EXPECT_EQ(document.Show(), after);
        EXPECT_EQ(Get(path), fileAfter);
        EXPECT_TRUE(document.SaveProblem().empty());
    }
}

TEST_F(ShowDocumentTest, EditsThatChangeNothingAreRefusedAndNotRecorded) {
    OpenFour();
    const std::string file = Get(path);
    EXPECT_FALSE(document.Insert(5, Cue("X")));
    EXPECT_FALSE(document.Delete(4));
    EXPECT_FALSE(document.Duplicate(4));
    EXPECT_FALSE(document.Move(1, 1));
    EXPECT_FALSE(document.Move(4, 0));
    EXPECT_FALSE(document.Replace(0, document.Show().Cues[0]));
    Settle();
    EXPECT_FALSE(document.CanUndo());
    EXPECT_EQ(Get(path), file);
}

TEST_F(ShowDocumentTest, UndoKeepsTheNewestEditsUpToItsDepth) {
    OpenFour();
    constexpr std::size_t kEdits = TShowDocument::kUndoDepth + 5;
    for (std::size_t i = 0; i < kEdits; ++i)
        Rename(0, std::to_string(i));
    std::size_t undone = 0;
    while (document.Undo())
        ++undone;
    EXPECT_EQ(undone, TShowDocument::kUndoDepth);
    // The five oldest edits are forgotten: the show stands after the fifth.
    EXPECT_EQ(document.Show().Cues[0].Title, "4");
    Settle();
    EXPECT_EQ(Get(path), WriteShowCsv(document.Show()));
    // A new edit ends what could be redone.
    ASSERT_TRUE(document.CanRedo());
    Rename(1, "B2");
    EXPECT_FALSE(document.CanRedo());
    EXPECT_FALSE(document.Redo());
}

TEST_F(ShowDocumentTest, AFailedOpenLeavesTheOpenShowAndItsFileAsTheyWere) {
    struct Row {
        const char* name;
        std::function<std::string(const std::string& good)> make; // returns the path to open
        std::vector<std::string> said;
    };
    const Row rows[] = {
        {"a damaged file",
         [this](const std::string& good) {
             const std::string damaged = PathOf("damaged.csv");
             Put(damaged, good + "\"Never closed,1:00\n");
             return damaged;
         },
         {"damaged.csv", "Line 6:", "never closed"}},
        {"a missing file",
         [this](const std::string&) { return PathOf("missing.csv"); },
         {"missing.csv", "does not exist"}},
        {"a folder",
         [this](const std::string&) {
             fs::create_directory(PathOf("folder.csv"));
             return PathOf("folder.csv");
         },
         {"folder.csv", "cannot be read"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OpenFour();
        Rename(0, "Edited");
        const TShow show = document.Show();
        const std::string opened = row.make(WriteShowCsv(show));
        const std::optional<std::string> error = document.Open(opened);
        ASSERT_TRUE(error);
        for (const std::string& part : row.said)
            EXPECT_NE(error->find(part), std::string::npos) << *error;
        EXPECT_EQ(document.Path(), path);
        EXPECT_EQ(document.Show(), show);
        EXPECT_TRUE(document.CanUndo());
        Settle();
        // The edit made before is in the file, and nothing else is.
        EXPECT_EQ(Get(path), WriteShowCsv(show));
        EXPECT_TRUE(document.SaveProblem().empty());
    }
}

TEST_F(ShowDocumentTest, AFileThatCannotBeWrittenKeepsEditsInMemoryUntilItCanAgain) {
    // Root writes through permission bits, so the file is made unwritable by what is in its way.
    struct Row {
        const char* name;
        std::function<void(const std::string&)> block;
        std::function<void(const std::string&)> unblock;
    };
    const Row rows[] = {
        {"its folder removed",
         [](const std::string& file) { fs::remove_all(fs::path(file).parent_path()); },
         [](const std::string& file) { fs::create_directories(fs::path(file).parent_path()); }},
        {"a folder in its place",
         [](const std::string& file) {
             fs::remove(file);
             fs::create_directory(file);
         },
         [](const std::string& file) { fs::remove(file); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::create_directories(folder);
        OpenFour();
        // The show log beside the file is written by its own thread: done with, so that it does
        // not put a file back in the folder while the folder is taken away.
        document.FlushLog();
        row.block(path);
        Rename(0, "Kept");
        Settle();
        EXPECT_EQ(document.Show().Cues[0].Title, "Kept");
        const std::string problem = document.SaveProblem();
        EXPECT_NE(problem.find(path), std::string::npos) << problem;
        EXPECT_NE(problem.find("kept only in memory"), std::string::npos) << problem;
        EXPECT_NE(problem.find("Save Show As"), std::string::npos) << problem;

        // The same failure again is said once: only the edits themselves are news.
        changed = 0;
        Rename(1, "Also kept");
        Rename(2, "Kept too");
        Settle();
        EXPECT_EQ(changed, 2);
        EXPECT_EQ(document.SaveProblem(), problem);

        // The file back: the next edit puts everything in it and the problem goes.
        row.unblock(path);
        Rename(3, "Saved");
        Settle();
        EXPECT_TRUE(document.SaveProblem().empty());
        EXPECT_EQ(Get(path), WriteShowCsv(document.Show()));
    }
}

TEST_F(ShowDocumentTest, SaveAsPutsEditsKeptInMemoryInTheNewFile) {
    OpenFour();
    fs::remove(path);
    fs::create_directory(path);
    Rename(0, "Kept");
    Settle();
    ASSERT_FALSE(document.SaveProblem().empty());

    // A Save As that fails says so and changes nothing.
    const std::string nowhere = PathOf("no-folder/show.csv");
    const std::optional<std::string> refused = document.SaveAs(nowhere);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find(nowhere), std::string::npos) << *refused;
    EXPECT_EQ(document.Path(), path);
    EXPECT_FALSE(document.SaveProblem().empty());

    // A failing write still on its way when Save As comes: its result, posted late, is about the
    // old file and must not touch the new one.
    Rename(1, "Also kept");
    const std::string other = PathOf("other.csv");
    ASSERT_FALSE(document.SaveAs(other));
    EXPECT_EQ(Get(other), WriteShowCsv(document.Show()));
    EXPECT_EQ(document.Path(), other);
    EXPECT_TRUE(document.SaveProblem().empty());
    posted.Run();
    EXPECT_TRUE(document.SaveProblem().empty());

    Rename(2, "In the new file");
    Settle();
    EXPECT_EQ(Get(other), WriteShowCsv(document.Show()));
    EXPECT_TRUE(document.SaveProblem().empty());
}

TEST_F(ShowDocumentTest, AFailingWriteOfTheOldShowDoesNotMarkTheShowOpenedAfterIt) {
    OpenFour();
    const std::string second = PathOf("second.csv");
    Put(second, WriteShowCsv(ShowOf({Cue("Second")})));
    fs::remove(path);
    fs::create_directory(path);
    Rename(0, "Lost");
    ASSERT_FALSE(document.Open(second));
    posted.Run();
    EXPECT_EQ(document.Path(), second);
    EXPECT_TRUE(document.SaveProblem().empty());
    Rename(0, "Second edited");
    Settle();
    EXPECT_EQ(Get(second), WriteShowCsv(document.Show()));
}

TEST_F(ShowDocumentTest, ABurstOfEditsEndsWithTheLastStateInTheFile) {
    OpenFour();
    for (int i = 0; i < 100; ++i) {
        if (i % 10 == 9)
            ASSERT_TRUE(document.Move(0, 3));
        else
            Rename(static_cast<std::size_t>(i) % 4, "Edit " + std::to_string(i));
    }
    Settle();
    EXPECT_EQ(Get(path), WriteShowCsv(document.Show()));
    EXPECT_TRUE(document.SaveProblem().empty());
}

TEST_F(ShowDocumentTest, CloseAndTheEndOfTheDocumentLeaveTheLastEditInTheFile) {
    OpenFour();
    Rename(0, "Before close");
    const std::string expected = WriteShowCsv(document.Show());
    document.Close();
    EXPECT_EQ(Get(path), expected);

    // A document that ends with writes on their way: they reach the file, and what the writer
    // posted for it runs later without it.
    PostQueue late;
    auto ending = std::make_unique<TShowDocument>(engine, clock, late.Poster());
    ASSERT_FALSE(ending->Open(path));
    for (int i = 0; i < 20; ++i) {
        TCue cue = ending->Show().Cues[1];
        cue.Title = "Last " + std::to_string(i);
        ASSERT_TRUE(ending->Replace(1, std::move(cue)));
    }
    const std::string last = WriteShowCsv(ending->Show());
    ending.reset();
    late.Run();
    EXPECT_EQ(Get(path), last);
}

// The writer on its own: a callback that holds the thread after its first write lets the test
// pile up writes behind it.
class ShowFileWriterTest : public TempFolderTest {
protected:
    std::mutex mutex;
    std::condition_variable wake;
    bool held = true;
    std::vector<std::string> written; // the path of each write, in order
    std::unique_ptr<TShowFileWriter> writer;
    // The writer as its thread sees it: set before the first write, alive until the thread ends.
    TShowFileWriter* self = nullptr;

    void SetUp() override {
        TempFolderTest::SetUp();
        writer = std::make_unique<TShowFileWriter>([this] {
            const TShowFileWriter::TResult result = self->Latest();
            std::unique_lock lock(mutex);
            written.push_back(result.Path);
            wake.notify_all();
            wake.wait(lock, [this] { return !held; });
        });
        self = writer.get();
    }
    void TearDown() override {
        Release();
        writer.reset();
        TempFolderTest::TearDown();
    }
    void WaitForWrites(std::size_t n) {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return written.size() >= n; });
    }
    void Release() {
        std::lock_guard lock(mutex);
        held = false;
        wake.notify_all();
    }
};

TEST_F(ShowFileWriterTest, WritesWaitingBehindOneUnderWayAreJoinedPerFileInOrder) {
    const std::string a = PathOf("a.csv");
    const std::string b = PathOf("b.csv");
    writer->Write(a, "a0");
    WaitForWrites(1);
    // The thread is held: these wait. A's two become one; B's after them, then A again.
    writer->Write(a, "a1");
    writer->Write(a, "a2");
    writer->Write(b, "b1");
    writer->Write(b, "b2");
    const std::uint64_t last = writer->Write(a, "a3");
    EXPECT_EQ(Get(a), "a0");
    Release();
    writer->Wait();
    EXPECT_EQ(written, (std::vector<std::string>{a, a, b, a}));
    EXPECT_EQ(Get(a), "a3");
    EXPECT_EQ(Get(b), "b2");
    EXPECT_EQ(writer->Latest().Ticket, last);
    EXPECT_EQ(writer->Asked(), last);
    EXPECT_FALSE(writer->Latest().Error);
}

TEST_F(ShowFileWriterTest, AFailedWriteIsReportedWithTheSystemsWordsAndTheOldFileStays) {
    Release();
    const std::string file = PathOf("show.csv");
    Put(file, "old");
    writer->Write(PathOf("no-folder/show.csv"), "new");
    writer->Wait();
    const TShowFileWriter::TResult result = writer->Latest();
    ASSERT_TRUE(result.Error);
    EXPECT_FALSE(result.Error->empty());
    EXPECT_EQ(result.Path, PathOf("no-folder/show.csv"));
    EXPECT_EQ(Get(file), "old");
    // Nothing left behind in the folder but the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

} // namespace
