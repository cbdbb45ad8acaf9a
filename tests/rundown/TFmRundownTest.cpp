// SPDX-License-Identifier: GPL-3.0-or-later

#include "RundownFixture.hpp"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <filesystem>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

using RundownWindow = RundownTest;

// Button states are checked as one set of six after each step, so a change to any single button's
// rule breaks the step where it differs. A failed check names the step through its trace.
TEST_F(RundownWindow, ButtonsFollowTheRunnersCommandsAndTheSelection) {
    Open({CueOf("One"), CueOf("Two"), CueOf("Three")});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Rundown"));
    struct Expect {
        bool previous, next, runNext, load, moveUp, moveDown;
    };
    const auto check = [this](const Expect& e) {
        EXPECT_EQ(Enabled("btRundownPrevious"), e.previous);
        EXPECT_EQ(Enabled("btRundownNext"), e.next);
        EXPECT_EQ(Enabled("btRundownRunNext"), e.runNext);
        EXPECT_EQ(Enabled("btRundownLoad"), e.load);
        EXPECT_EQ(Enabled("btRundownMoveUp"), e.moveUp);
        EXPECT_EQ(Enabled("btRundownMoveDown"), e.moveDown);
    };
    {
        SCOPED_TRACE("nothing loaded, nothing selected");
        // With nothing loaded there is no cue before the current one, so Previous is off. Load and
        // both moves act on the selected row, so with no selection they stay off.
        check({false, true, true, false, false, false});
    }
    // Next from nothing loaded loads the show's first cue, index 0. The selection is still empty,
    // so only Previous could have changed, and it stays off at the first cue.
    Click("btRundownNext");
    ASSERT_EQ(document.Runner().Current(), 0u);
    {
        SCOPED_TRACE("the first cue loaded");
        check({false, true, true, false, false, false});
    }
    // Cue 2 is the last of three, so once it is loaded and selected Previous and Move up turn on.
    // Next, Run next and Move down turn off because nothing follows it.
    window->SelectCue(2);
    Click("btRundownLoad");
    ASSERT_EQ(document.Runner().Current(), 2u);
    {
        SCOPED_TRACE("the last cue loaded and selected");
        check({true, false, false, true, true, false});
    }
    // Previous steps back to cue 1. Run next then loads cue 2 and also starts the count, which the
    // engine's Running state shows.
    Click("btRundownPrevious");
    EXPECT_EQ(document.Runner().Current(), 1u);
    Click("btRundownRunNext");
    EXPECT_EQ(document.Runner().Current(), 2u);
    EXPECT_EQ(State(), CounterState::Running);
    EXPECT_TRUE(Find("btRundownNext")->accessibleDescription().contains(QStringLiteral("next")));
}

// Each row reopens the same three cues, so every edit starts from an empty undo history and the
// same file.
TEST_F(RundownWindow, UndoAndRedoRestoreTheTableAndTheFile) {
    struct Row {
        const char* name;
        std::function<void()> edit;
        std::vector<std::string> after;
    };
    const std::vector<std::string> before{"One", "Two", "Three"};
    const Row rows[] = {
        {"an edit in place",
         [&] {
             window->Model()->setData(Cell(1, TRundownModel::ColTitle), QStringLiteral("Deux"));
         },
         {"One", "Deux", "Three"}},
        {"a delete",
         [&] {
             window->SelectCue(0);
             Click("btRundownDelete");
         },
         {"Two", "Three"}},
        {"a move down",
         [&] {
             window->SelectCue(0);
             Click("btRundownMoveDown");
         },
         {"Two", "One", "Three"}},
        {"a duplicate",
         [&] {
             window->SelectCue(2);
             Click("btRundownDuplicate");
         },
         {"One", "Two", "Three", "Three"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Open({CueOf("One"), CueOf("Two"), CueOf("Three")});
        EXPECT_FALSE(Enabled("btRundownUndo"));
        row.edit();
        EXPECT_EQ(TableTitles(), row.after);
        // FileTitles settles first, so this reads what the document's writer put on disk, not only
        // what the model holds.
        EXPECT_EQ(FileTitles(), row.after);
        EXPECT_TRUE(Enabled("btRundownUndo"));
        EXPECT_FALSE(Enabled("btRundownRedo"));
        // After one edit, one undo empties the undo history and fills the redo history, so the two
        // buttons swap their enabled states.
        Click("btRundownUndo");
        EXPECT_EQ(TableTitles(), before);
        EXPECT_EQ(FileTitles(), before);
        EXPECT_FALSE(Enabled("btRundownUndo"));
        EXPECT_TRUE(Enabled("btRundownRedo"));
        Click("btRundownRedo");
        EXPECT_EQ(TableTitles(), row.after);
        EXPECT_EQ(FileTitles(), row.after);
    }
}

TEST_F(RundownWindow, UndoAndRedoShortcutsWorkInTheWindow) {
    Open({CueOf("One"), CueOf("Two")});
    // Key shortcuts only reach an active window, so the test waits for activation before typing.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->SelectCue(1);
    Click("btRundownMoveUp");
    ASSERT_EQ(FileTitles(), (std::vector<std::string>{"Two", "One"}));
    // Ctrl+Z goes to the table, the widget that has focus, and must undo the move in the file.
    // Ctrl+Shift+Z then redoes it.
    QTest::keyClick(window->Table(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(FileTitles(), (std::vector<std::string>{"One", "Two"}));
    QTest::keyClick(window->Table(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(FileTitles(), (std::vector<std::string>{"Two", "One"}));
    EXPECT_EQ(TableTitles(), (std::vector<std::string>{"Two", "One"}));
}

// Add appends after the last cue and selects the new one, index 2. Insert then puts a new cue
// before the selected row 1 and selects it, which pushes "Two" down to index 2.
TEST_F(RundownWindow, AddAndInsertPutANewCueWhereTheOperatorWantsIt) {
    Open({CueOf("One"), CueOf("Two")});
    Click("btRundownAdd");
    EXPECT_EQ(FileTitles(), (std::vector<std::string>{"One", "Two", "New Cue"}));
    EXPECT_EQ(window->SelectedCue(), 2u);
    window->SelectCue(1);
    Click("btRundownInsert");
    EXPECT_EQ(FileTitles(), (std::vector<std::string>{"One", "New Cue", "Two", "New Cue"}));
    EXPECT_EQ(window->SelectedCue(), 1u);
}

TEST_F(RundownWindow, RefusedTextIsSaidInTheWindowAndClearedByTheNextEdit) {
    Open({CueOf("One", 90)});
    auto* message = Find<QLabel>("lblRundownMessage");
    // "ninety" is no duration, so setData returns false and the label quotes the refused text.
    EXPECT_FALSE(
        window->Model()->setData(Cell(0, TRundownModel::ColLength), QStringLiteral("ninety")));
    EXPECT_TRUE(message->text().contains(QStringLiteral("ninety")));
    EXPECT_EQ(FileShow().Cues[0].Duration, 90);
    // The cell still shows the 90 s the file holds, as 0:01:30.
    EXPECT_EQ(Text(0, TRundownModel::ColLength), QStringLiteral("0:01:30"));
    // "2m" reads as 120 s. The accepted edit also clears the message left by the refusal.
    EXPECT_TRUE(window->Model()->setData(Cell(0, TRundownModel::ColLength), QStringLiteral("2m")));
    EXPECT_EQ(FileShow().Cues[0].Duration, 120);
    EXPECT_TRUE(message->text().isEmpty());
}

TEST_F(RundownWindow, TheTimecodeEditorTakesATimecodeAndSaysWhyItRefusesOther) {
    Open({CueOf("One", 90)});
    auto* message = Find<QLabel>("lblRundownMessage");
    // The helper opens the editor on row 0's start-timecode cell and commits the typed text with
    // Return, just as an operator would.
    const auto type = [this](const QString& text) {
        const QModelIndex cell = Cell(0, TRundownModel::ColStartAtTimecode);
        window->Table()->setCurrentIndex(cell);
        window->Table()->edit(cell);
        // The editor closed before may still wait for its deletion: take the cell's own.
        auto* editor = qobject_cast<QLineEdit*>(window->Table()->indexWidget(cell));
        if (!editor) {
            ADD_FAILURE() << "no editor";
            return;
        }
        EXPECT_EQ(editor->objectName(), QStringLiteral("edRundownCell"));
        EXPECT_EQ(editor->placeholderText(), QStringLiteral("HH:MM:SS:FF"));
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view commits a line editor's text in a queued call.
        QCoreApplication::processEvents();
    };
    // A full HH:MM:SS:FF text lands in the file as 10 hours at the cue rate, and leaves no
    // message.
    type(QStringLiteral("10:00:00:00"));
    EXPECT_EQ(FileShow().Cues[0].StartAtTimecode, (TTimecode{10, 0, 0, 0, kCueTimecodeRate}));
    EXPECT_TRUE(message->text().isEmpty());
    // "10:00" has no frames, so it is refused. The message quotes it, and both the cell and the
    // file keep 10:00:00:00.
    type(QStringLiteral("10:00"));
    EXPECT_TRUE(message->text().contains(QStringLiteral("\"10:00\" is no timecode")));
    EXPECT_EQ(Text(0, TRundownModel::ColStartAtTimecode), QStringLiteral("10:00:00:00"));
    EXPECT_EQ(FileShow().Cues[0].StartAtTimecode, (TTimecode{10, 0, 0, 0, kCueTimecodeRate}));
}

TEST_F(RundownWindow, AFileThatCannotTakeEditsIsSaidPlainlyWithSaveAs) {
    Open({CueOf("One")});
    // The save-problem label starts hidden while the file takes writes. The show label names the
    // file that is open.
    auto* problem = Find<QLabel>("lblRundownSaveProblem");
    EXPECT_TRUE(problem->isHidden());
    EXPECT_TRUE(Find<QLabel>("lblRundownShow")->text().contains(QStringLiteral("show.csv")));
    // The folder gone: the edit stays in memory only. The show log's thread is done with it
    // first, so that it puts no file back while the folder is taken away.
    document.FlushLog();
    std::filesystem::remove_all(folder);
    // The edit is accepted even with the folder gone, and the document holds it in memory.
    ASSERT_TRUE(window->Model()->setData(Cell(0, TRundownModel::ColTitle), QStringLiteral("Kept")));
    EXPECT_EQ(document.Show().Cues[0].Title, "Kept");
    // The failed write only shows once the writer has run and its posted result has been taken in.
    // The label then shows the document's own SaveProblem text.
    Settle();
    EXPECT_FALSE(problem->isHidden());
    EXPECT_EQ(problem->text().toStdString(), document.SaveProblem());
    // Save As only emits SaveAsRequested, and the spy counts exactly one emission.
    QSignalSpy asked(window.get(), &TFmRundown::SaveAsRequested);
    Click("btRundownSaveAs");
    EXPECT_EQ(asked.count(), 1);
}

TEST_F(RundownWindow, OffsetLineFollowsTheScheduleAlsoWhileTheCountStands) {
    TCue first = CueOf("Doors", 60);
    // Open sets the wall clock to 10:00:00, the same as this cue's scheduled start, so running it
    // at once is on time.
    first.ScheduledStart = 10 * 3600;
    Open({first, CueOf("Welcome")});
    auto* offset = Find<QLabel>("lblRundownOffset");
    auto* timer = window->findChild<QTimer*>(QStringLiteral("RundownOffsetTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    // No cue has run yet, so there is no offset to show.
    EXPECT_TRUE(offset->text().isEmpty());
    Click("btRundownRunNext");
    EXPECT_EQ(offset->text(), QStringLiteral("+00:00 on time"));
    // During the 5 s the wall clock and the engine advance together, so the count stays on time.
    // Pausing and then moving only the wall clock by 90 s pushes the expected end 90 s later,
    // which reads "+01:30 behind".
    Seconds(5);
    engine.actPause.Execute();
    clock.second += 90;
    // What the window's second does.
    QSignalSpy repainted(window->Model(), &QAbstractItemModel::dataChanged);
    // RefreshTimes is called directly, as the 1000 ms timer's tick would call it.
    window->RefreshTimes();
    EXPECT_EQ(offset->text(), QStringLiteral("+01:30 behind"));
    // Only the running cue's over/under cell.
    ASSERT_EQ(repainted.count(), 1);
    // The signal's top-left and bottom-right are the same cell, so only the running cue's
    // over/under cell repaints, not the whole row or table.
    EXPECT_EQ(repainted.front()[0].toModelIndex(), Cell(0, TRundownModel::ColOverUnder));
    EXPECT_EQ(repainted.front()[1].toModelIndex(), Cell(0, TRundownModel::ColOverUnder));
    // Hiding the window stops the offset timer, so a hidden window does no work each second.
    window->hide();
    EXPECT_FALSE(timer->isActive());
}

// The window is destroyed before the runner and the document change. These calls must not reach
// it, and the show still ends with its two cues after the delete is undone.
TEST_F(RundownWindow, WatchersDoNothingOnceTheWindowIsGone) {
    Open({CueOf("One"), CueOf("Two")});
    window.reset();
    document.Runner().actNext.Execute();
    document.Delete(0);
    document.Undo();
    EXPECT_EQ(document.Show().Count(), 2u);
}

} // namespace
