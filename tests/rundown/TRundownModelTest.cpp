// SPDX-License-Identifier: GPL-3.0-or-later

#include "RundownFixture.hpp"

#include "CueTimeText.hpp"

#include <QBrush>
#include <QFont>
#include <QSignalSpy>
#include <optional>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

using Rundown = RundownTest;

// Every timecode here uses the cue rate, so comparisons against parsed cues match in rate as well.
TTimecode Tc(int hours, int minutes, int seconds, int frames) {
    return TTimecode{hours, minutes, seconds, frames, kCueTimecodeRate};
}

// Rows with no duration must be refused. A cue that ends at a time has Duration 0. Examples:
// "1:02:03" is 3600+120+3 = 3723; "ends 14:30" is 14*3600+30*60 = 52200; "@2:30 PM" is the same
// 52200; "Ends at 09:05:10" is 32400+300+10 = 32710; and 99:59:59 gives the largest count, 359999.
TEST(RundownLength, ReadsTheFormsOfTheShowFileAndEndsAtATimeOfDayOrATimecode) {
    struct Row {
        const char* name;
        const char* text;
        std::optional<std::int32_t> duration;
        std::optional<std::int32_t> endsAt;
        // Defaults to none, so rows that end at no timecode can leave it out.
        std::optional<TTimecode> endsAtTimecode = std::nullopt;
    };
    const Row rows[] = {
        {"hours, minutes and seconds", "1:02:03", 3723, std::nullopt},
        {"minutes and seconds", "45:00", 2700, std::nullopt},
        {"seconds with a unit", "90s", 90, std::nullopt},
        {"minutes with a unit", "10m", 600, std::nullopt},
        {"hours and minutes with units", "1h30m", 5400, std::nullopt},
        {"plain seconds", " 600 ", 600, std::nullopt},
        {"the longest count", "99:59:59", 359999, std::nullopt},
        {"ends at on the 24-hour clock", "ends 14:30", 0, 52200},
        {"ends at with the word at", "Ends at 09:05:10", 0, 32710},
        {"ends at by @ on the 12-hour clock", "@2:30 PM", 0, 52200},
        {"ends at a timecode", "ends TC 01:02:03:04", 0, std::nullopt, Tc(1, 2, 3, 4)},
        {"ends at a timecode by @, drop-frame's ';'", "@tc 01:00:00;29", 0, std::nullopt,
         Tc(1, 0, 0, 29)},
        {"ends at a timecode with a frame past 29", "ends TC 01:00:00:30", std::nullopt,
         std::nullopt},
        {"ends TC without a timecode", "ends TC", std::nullopt, std::nullopt},
        {"past the longest count", "100:00:00", std::nullopt, std::nullopt},
        {"no duration", "soon", std::nullopt, std::nullopt},
        {"a sign", "-5m", std::nullopt, std::nullopt},
        {"ends at no time of day", "ends 25:00", std::nullopt, std::nullopt},
        {"ends without a time", "ends", std::nullopt, std::nullopt},
        {"empty", "", std::nullopt, std::nullopt},
    };
    TCue endsAtCue = CueOf("Was ends at", 0);
    endsAtCue.EndsAt = 3600;
    TCue timecodeCue = CueOf("Was ends at a timecode", 0);
    timecodeCue.EndsAtTimecode = Tc(10, 0, 0, 0);
    for (const Row& row : rows) {
        // Starting from each kind shows that the kinds replace each other.
        for (const TCue& start : {CueOf("Was a duration", 120), endsAtCue, timecodeCue}) {
            SCOPED_TRACE(std::string(row.name) + ", from: " + start.Title);
            // WithLength returns an empty optional when it refuses the text, and otherwise returns
            // a copy of the cue with the length set.
            const auto cue = TRundownModel::WithLength(start, QString::fromUtf8(row.text));
            if (!row.duration) {
                EXPECT_FALSE(cue);
                continue;
            }
            ASSERT_TRUE(cue);
            EXPECT_EQ(cue->Duration, *row.duration);
            EXPECT_EQ(cue->EndsAt, row.endsAt);
            EXPECT_EQ(cue->EndsAtTimecode, row.endsAtTimecode);
            // What the column shows reads back as the same cue.
            EXPECT_EQ(TRundownModel::WithLength(*cue, TRundownModel::LengthText(*cue)), cue);
        }
    }
}

// DropTarget takes the dragged row, the row dropped on (-1 for the end) and the count, 5 here. It
// returns where the cue lands once removed, or nothing when it would not move. From 1 onto row 4
// gives 3, because taking row 1 out shifts later rows up by one. Dropping on row 5 (past the last)
// or on -1 both give 4.
TEST(RundownDrop, PutsTheCueBeforeTheRowItWasDroppedOn) {
    struct Row {
        const char* name;
        std::size_t from;
        int dropRow;
        std::optional<std::size_t> to;
    };
    // For cue 2, dropping on row 2 or row 3 puts it back where it already is, so no move results.
    const Row rows[] = {
        {"down past two cues", 1, 4, 3},
        {"down to the end", 1, -1, 4},
        {"down onto the row after the last", 1, 5, 4},
        {"up to the top", 3, 0, 0},
        {"up by one", 3, 2, 2},
        {"before itself stays", 2, 2, std::nullopt},
        {"right after itself stays", 2, 3, std::nullopt},
        {"the last to the end stays", 4, -1, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TRundownModel::DropTarget(row.from, row.dropRow, 5), row.to);
    }
}

// Each row reopens three cues and edits only the middle one. It then checks the file, the document
// in memory, the untouched neighbours and that the edit can be undone.
TEST_F(Rundown, EachColumnsEditLandsInTheFile) {
    struct Row {
        const char* name;
        int column;
        QVariant value;
        int role;
        std::function<bool(const TCue&)> landed;
    };
    // The é typed as U+00E9 must be stored as its UTF-8 bytes C3 A9. "9:30 AM" is 9*3600+30*60 =
    // 34200. Mode and end action take the editor's index (2), not text, and the skip column goes
    // through the check-state role.
    const Row rows[] = {
        {"title", TRundownModel::ColTitle, QStringLiteral("Keynote \u00E9"), Qt::EditRole,
         [](const TCue& c) { return c.Title == "Keynote \xC3\xA9"; }},
        {"speaker", TRundownModel::ColSpeaker, QStringLiteral("Ada"), Qt::EditRole,
         [](const TCue& c) { return c.Speaker == "Ada"; }},
        {"length to ends at", TRundownModel::ColLength, QStringLiteral("ends 14:30"), Qt::EditRole,
         [](const TCue& c) { return c.EndsAt == 52200 && c.Duration == 0; }},
        {"warning", TRundownModel::ColWarning, QStringLiteral("2m"), Qt::EditRole,
         [](const TCue& c) { return c.Warning == 120; }},
        {"scheduled start", TRundownModel::ColScheduledStart, QStringLiteral("9:30 AM"),
         Qt::EditRole, [](const TCue& c) { return c.ScheduledStart == 34200; }},
        {"counter mode by the editor's index", TRundownModel::ColMode, 2, Qt::EditRole,
         [](const TCue& c) { return c.Mode == CounterMode::CountDownToMin; }},
        {"end action by the editor's index", TRundownModel::ColEndAction, 2, Qt::EditRole,
         [](const TCue& c) { return c.EndAction == CueEndAction::RunNext; }},
        {"skip by its check box", TRundownModel::ColSkip, static_cast<int>(Qt::Checked),
         Qt::CheckStateRole, [](const TCue& c) { return c.Skip; }},
        {"notes of two lines", TRundownModel::ColNotes, QStringLiteral("Mic 2\r\nWater"),
         Qt::EditRole, [](const TCue& c) { return c.Notes == "Mic 2\nWater"; }},
        {"ends at a timecode in place of the duration", TRundownModel::ColEndsAtTimecode,
         QStringLiteral(" 01:02:03:29 "), Qt::EditRole,
         [](const TCue& c) { return c.EndsAtTimecode == Tc(1, 2, 3, 29) && c.Duration == 0; }},
        {"start at a timecode, the duration kept", TRundownModel::ColStartAtTimecode,
         QStringLiteral("00:59:50;00"), Qt::EditRole,
         [](const TCue& c) { return c.StartAtTimecode == Tc(0, 59, 50, 0) && c.Duration == 60; }},
    };
    // The two-line notes lose their "\r", so only "\n" separates the lines.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Open({CueOf("One"), CueOf("Two"), CueOf("Three")});
        // A timecode with surrounding spaces is trimmed, and ';' is accepted as the frame
        // separator. An ends-at timecode sets Duration to 0, while a start timecode keeps CueOf's
        // 60.
        ASSERT_TRUE(window->Model()->setData(Cell(1, row.column), row.value, row.role));
        EXPECT_TRUE(row.landed(FileShow().Cues[1]));
        EXPECT_TRUE(row.landed(document.Show().Cues[1]));
        // Only that cue changed.
        EXPECT_EQ(FileShow().Cues[0], CueOf("One"));
        EXPECT_EQ(FileShow().Cues[2], CueOf("Three"));
        EXPECT_TRUE(document.CanUndo());
    }
}

// Each refusal must emit Refused once with a non-empty message, and must change nothing: not the
// file text, the cue, the shown cell or the undo history.
TEST_F(Rundown, BadTextIsRefusedWithTheCueAndFileUnchanged) {
    struct Row {
        const char* name;
        int column;
        QString text;
    };
    // The title limit is kLongestCueTitle, so one more character is refused. A frame of 30 is
    // refused, and so is a start timecode with no frames.
    const Row rows[] = {
        {"a length that is no duration", TRundownModel::ColLength, QStringLiteral("12 apples")},
        {"a length past 99:59:59", TRundownModel::ColLength, QStringLiteral("120:00:00")},
        {"a warning that is no duration", TRundownModel::ColWarning, QStringLiteral("soon")},
        {"a start that is no time of day", TRundownModel::ColScheduledStart,
         QStringLiteral("25:99")},
        {"a title of two lines", TRundownModel::ColTitle, QStringLiteral("One\nTwo")},
        {"a title one character too long", TRundownModel::ColTitle,
         QString(static_cast<qsizetype>(kLongestCueTitle) + 1, u'x')},
        {"a counter mode that is none", TRundownModel::ColMode, QStringLiteral("Sideways")},
        {"an end timecode with a frame past 29", TRundownModel::ColEndsAtTimecode,
         QStringLiteral("01:00:00:30")},
        {"a start timecode without frames", TRundownModel::ColStartAtTimecode,
         QStringLiteral("01:00:00")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Open({CueOf("One"), CueOf("Two")});
        // FileText settles first, so whatever opening wrote is already in the reference text.
        const std::string file = FileText();
        const QString shown = Text(1, row.column);
        QSignalSpy refused(window->Model(), &TRundownModel::Refused);
        EXPECT_FALSE(window->Model()->setData(Cell(1, row.column), row.text));
        ASSERT_EQ(refused.count(), 1);
        EXPECT_FALSE(refused.front().front().toString().isEmpty());
        EXPECT_EQ(FileText(), file);
        EXPECT_EQ(document.Show().Cues[1], CueOf("Two"));
        EXPECT_EQ(Text(1, row.column), shown);
        EXPECT_FALSE(document.CanUndo());
    }
}

TEST_F(Rundown, AnEndsAtTimecodeReplacesAnEndsAtUntilClearedOrUndone) {
    // 14*3600 is 14:00:00, which the length column shows as "ends 14:00:00" once the edits are
    // undone.
    TCue endsAt = CueOf("Film", 0);
    endsAt.EndsAt = 14 * 3600;
    Open({CueOf("One"), endsAt});
    const std::string fileBefore = FileText();
    const QModelIndex ends = Cell(1, TRundownModel::ColEndsAtTimecode);
    EXPECT_TRUE(ends.flags() & Qt::ItemIsEditable);

    // The ends-at timecode replaces the time-of-day end. The file then has no EndsAt, and the
    // length column reads the timecode back.
    ASSERT_TRUE(window->Model()->setData(ends, QStringLiteral("01:00:30:00")));
    EXPECT_EQ(Text(1, TRundownModel::ColEndsAtTimecode), QStringLiteral("01:00:30:00"));
    EXPECT_EQ(Text(1, TRundownModel::ColLength), QStringLiteral("ends TC 01:00:30:00"));
    EXPECT_FALSE(FileShow().Cues[1].EndsAt);
    EXPECT_EQ(FileShow().Cues[1].EndsAtTimecode, Tc(1, 0, 30, 0));

    ASSERT_TRUE(window->Model()->setData(Cell(1, TRundownModel::ColStartAtTimecode),
                                         QStringLiteral("01:00:00:00")));
    EXPECT_EQ(Text(1, TRundownModel::ColStartAtTimecode), QStringLiteral("01:00:00:00"));
    // Clearing the text clears the timecode; the other one stays.
    ASSERT_TRUE(window->Model()->setData(ends, QString()));
    // Empty text clears only the ends-at timecode. The start timecode set in the step before stays
    // in the file.
    EXPECT_EQ(Text(1, TRundownModel::ColEndsAtTimecode), QString());
    EXPECT_FALSE(FileShow().Cues[1].EndsAtTimecode);
    EXPECT_EQ(FileShow().Cues[1].StartAtTimecode, Tc(1, 0, 0, 0));

    // Each edit undoes on its own, back to the cue that ended at a time of day.
    for (int edit = 0; edit < 3; ++edit)
        ASSERT_TRUE(document.Undo());
    // Three edits were made (ends timecode, start timecode, clear), so three undos bring back the
    // original cue. The file then matches its text from before, byte for byte, and nothing is left
    // to undo.
    EXPECT_EQ(document.Show().Cues[1], endsAt);
    EXPECT_EQ(Text(1, TRundownModel::ColLength), QStringLiteral("ends 14:00:00"));
    EXPECT_EQ(Text(1, TRundownModel::ColEndsAtTimecode), QString());
    EXPECT_EQ(FileText(), fileBefore);
    EXPECT_FALSE(document.CanUndo());
}

TEST_F(Rundown, TitleOfTheLongestLengthInCodePointsIsTaken) {
    Open({CueOf("One")});
    // Each of these is two UTF-16 units: a count of units would refuse it.
    QString title;
    // U+1F3A4 lies outside the Basic Multilingual Plane, so kLongestCueTitle copies of it take
    // twice that many UTF-16 units.
    for (std::size_t i = 0; i < kLongestCueTitle; ++i)
        title += QStringLiteral("\U0001F3A4");
    // It is accepted and written back whole, so the limit counts code points and nothing is cut.
    EXPECT_TRUE(window->Model()->setData(Cell(0, TRundownModel::ColTitle), title));
    EXPECT_EQ(QString::fromStdString(FileShow().Cues[0].Title), title);
}

TEST_F(Rundown, CurrentAndNextMarksMoveOnNextAndSkipOverSkippedCues) {
    TCue skipped = CueOf("Skipped");
    skipped.Skip = true;
    Open({CueOf("One"), CueOf("Two"), skipped, CueOf("Four")});
    // The helpers read the title cell's background colour and whether its font is bold. Those are
    // the marks the model gives the next and current cues.
    const auto background = [this](int row) {
        return Cell(row, TRundownModel::ColTitle).data(Qt::BackgroundRole);
    };
    const auto bold = [this](int row) {
        return Cell(row, TRundownModel::ColTitle).data(Qt::FontRole).value<QFont>().bold();
    };
    // Nothing loaded: the show's first cue is next.
    EXPECT_EQ(Text(0, TRundownModel::ColNumber), QStringLiteral("1 \u25B6 next"));
    EXPECT_EQ(Text(1, TRundownModel::ColNumber), QStringLiteral("2"));
    // Only the next cue has a background, so its colour becomes the reference for the later
    // checks.
    const QVariant nextColour = background(0);
    EXPECT_TRUE(nextColour.isValid());
    EXPECT_FALSE(background(1).isValid());

    // Loading cue 0 gives it the "now" mark, a different background and a bold font. The next mark
    // moves to cue 1 with the same colour it had on cue 0.
    document.Runner().actNext.Execute();
    EXPECT_EQ(Text(0, TRundownModel::ColNumber), QStringLiteral("1 \u25CF now"));
    EXPECT_TRUE(bold(0));
    EXPECT_NE(background(0), nextColour);
    EXPECT_EQ(Text(1, TRundownModel::ColNumber), QStringLiteral("2 \u25B6 next"));
    EXPECT_EQ(background(1), nextColour);
    EXPECT_FALSE(bold(1));

    // After a second Next, cue 0 loses all its marks. Cue index 2 is skipped, so the next mark
    // jumps to index 3.
    document.Runner().actNext.Execute();
    EXPECT_EQ(Text(0, TRundownModel::ColNumber), QStringLiteral("1"));
    EXPECT_FALSE(background(0).isValid());
    EXPECT_FALSE(bold(0));
    EXPECT_EQ(Text(1, TRundownModel::ColNumber), QStringLiteral("2 \u25CF now"));
    // The skipped cue is passed over, and greyed.
    EXPECT_EQ(Text(2, TRundownModel::ColNumber), QStringLiteral("3"));
    // Only the skipped cue gets a foreground colour, which greys it.
    EXPECT_TRUE(Cell(2, TRundownModel::ColTitle).data(Qt::ForegroundRole).isValid());
    EXPECT_FALSE(Cell(3, TRundownModel::ColTitle).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(Text(3, TRundownModel::ColNumber), QStringLiteral("4 \u25B6 next"));
}

TEST_F(Rundown, AStartThatFollowsTheCueBeforeIsShownAsSuch) {
    TCue first = CueOf("Doors", 5 * 60);
    first.ScheduledStart = 9 * 3600;
    TCue fixed = CueOf("Lunch", 60);
    fixed.ScheduledStart = 12 * 3600;
    // "Welcome" has no start of its own, so it follows the cue before: 09:00:00 plus 5 min is
    // 09:05:00. "Lunch" keeps its own 12:00:00.
    Open({first, CueOf("Welcome", 10 * 60), fixed});
    const QModelIndex own = Cell(0, TRundownModel::ColScheduledStart);
    const QModelIndex follows = Cell(1, TRundownModel::ColScheduledStart);
    EXPECT_EQ(own.data().toString(), QStringLiteral("09:00:00"));
    EXPECT_EQ(follows.data().toString(), QStringLiteral("09:05:00"));
    EXPECT_EQ(Text(2, TRundownModel::ColScheduledStart), QStringLiteral("12:00:00"));
    EXPECT_FALSE(own.data(Qt::FontRole).value<QFont>().italic());
    // A following start is italic, has its own foreground colour and names the cue it follows in
    // its accessible description. A cue's own start has none of these.
    EXPECT_TRUE(follows.data(Qt::FontRole).value<QFont>().italic());
    EXPECT_TRUE(follows.data(Qt::ForegroundRole).isValid());
    EXPECT_TRUE(follows.data(Qt::AccessibleDescriptionRole)
                    .toString()
                    .contains(QStringLiteral("Follows cue 1")));
    // Its editor starts empty: typing nothing keeps it following.
    EXPECT_EQ(follows.data(Qt::EditRole).toString(), QString());
}

TEST_F(Rundown, SelectionStaysOnTheSameCueAcrossEditsOfOthers) {
    Open({CueOf("A"), CueOf("B"), CueOf("C"), CueOf("D")});
    window->SelectCue(2);
    ASSERT_EQ(window->SelectedCue(), 2u);
    struct Step {
        const char* name;
        std::function<void()> edit;
        std::size_t selected;
    };
    // The steps run in order on the same show, each from the one before. Starting from A,B,C,D:
    // New inserted at 0 puts C at 3. Deleting A puts it at 2. Moving it to the top gives 0. Moving
    // it to the end gives 3. Undoing that move puts it back at 0.
    const Step steps[] = {
        {"a cue inserted before it", [&] { document.Insert(0, CueOf("New")); }, 3},
        {"a cue before it deleted", [&] { document.Delete(1); }, 2},
        {"it moved to the top", [&] { document.Move(2, 0); }, 0},
        {"it moved to the end", [&] { document.Move(0, 3); }, 3},
        {"the move undone", [&] { document.Undo(); }, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.edit();
        ASSERT_EQ(window->SelectedCue(), step.selected);
        // The selection must follow cue C itself, in both the document and the table, not stay on
        // the row number.
        EXPECT_EQ(document.Show().Cues[step.selected].Title, "C");
        EXPECT_EQ(TableTitles()[step.selected], "C");
    }
}

TEST_F(Rundown, OverUnderShowsTheRunningOffsetThenTheFinishedCuesLength) {
    TCue first = CueOf("Doors", 10);
    first.ScheduledStart = 10 * 3600;
    Open({first, CueOf("Welcome", 20)});
    // Next loads cue 0 and Run starts it at 10:00:00, its scheduled start. Four ticked seconds
    // then keep it on time.
    document.Runner().actNext.Execute();
    engine.actRun.Execute();
    Seconds(4);
    engine.actPause.Execute();
    // Paused: the expected end moves later with every second that passes.
    clock.second += 3;
    // RefreshOffset is called directly. While paused, 3 s on the wall clock push the expected end
    // 3 s later, so the cue reads "+00:03 behind".
    window->Model()->RefreshOffset();
    EXPECT_EQ(Text(0, TRundownModel::ColOverUnder), QStringLiteral("+00:03 behind"));
    engine.actRun.Execute();
    Seconds(6);
    // Moving to the next cue finishes cue 0 after 4 running, 3 paused and 6 running seconds. That
    // is 13 s of wall clock against a planned 10, which shows as 3 s over.
    document.Runner().actNext.Execute();
    // It ran 13 s of a planned 10.
    EXPECT_EQ(Text(0, TRundownModel::ColOverUnder), QStringLiteral("+00:03 over"));
    // The actual start and end are times of day, from 36000 to 36013 seconds.
    EXPECT_EQ(Text(0, TRundownModel::ColActualStart), QStringLiteral("10:00:00"));
    EXPECT_EQ(Text(0, TRundownModel::ColActualEnd), QStringLiteral("10:00:13"));
}

} // namespace
