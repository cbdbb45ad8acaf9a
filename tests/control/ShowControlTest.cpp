// SPDX-License-Identifier: GPL-3.0-or-later

// The show in the control window: opening a show file, running its cues from the keys of both
// windows, the strip with the current and the next cue, the cue's title in the display window,
// and the show's section of the settings, which brings the show back at its cue.
#include "ControlWindowFixture.hpp"
#include "ShowDocument.hpp"
#include "TDisplayLabel.hpp"
#include "TFmDisplay.hpp"
#include "TFmMain.hpp"
#include "TFmReport.hpp"
#include "TFmRundown.hpp"
#include "TempFolderTest.hpp"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// As a spreadsheet exports it: a byte-order mark, its own column order, mixed duration forms.
const std::string kShow = "\xEF\xBB\xBFSpeaker,Title,Duration\r\n"
                          "Anna,Keynote,20:00\r\n"
                          ",Panel,45m\r\n"
                          "Bo,Awards,90s\r\n";

// Inherits ControlWorld, so clock, timers, sound and dialogs are the fixture's own members.
class ShowControl : public TempFolderTest, protected ControlWorld {
protected:
    std::unique_ptr<TFmMain> window;
    std::string ini;
    std::string show;

    void SetUp() override {
        TempFolderTest::SetUp();
        ini = PathOf("talk.ini");
        // A name with a space, stored in the settings and compared byte for byte when the show
        // comes back.
        show = PathOf("day one.csv");
        Put(show, kShow);
    }
    void TearDown() override {
        window.reset();
        TempFolderTest::TearDown();
    }

    // The settings file is given as an argument. The window must be active for the key clicks that
    // follow.
    void Start() {
        window = std::make_unique<TFmMain>(clock, timers, sound, dialogs,
                                           TSettingsChoice{ini, SettingsSource::Argument});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // The close event is sent synchronously, and the window is then dropped whether or not the
    // close was accepted.
    bool Close() {
        QCloseEvent event;
        QCoreApplication::sendEvent(window.get(), &event);
        window.reset();
        return event.isAccepted();
    }
    // A missing child records a failure naming it but still returns null.
    template <class T = QWidget> T* Find(const char* name) {
        T* found = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void Trigger(const char* item) { Find<QAction>(item)->trigger(); }
    // The path is queued as the answer the open dialog gives, then the menu item is triggered.
    void OpenShow(const std::string& path) {
        dialogs.fileAnswers.push_back(QString::fromStdString(path));
        Trigger("MnOpenShow");
    }
    void ShowDisplayWindow() {
        window->Engine().Controls.MnDisplayWindow.SetChecked(true);
        window->ShowDisplayWindow(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->Display()));
    }
    QString Text(const char* label) { return Find<QLabel>(label)->text(); }
    std::int32_t Count() { return window->Engine().Counter.Count; }
    TShowDocument& Document() { return window->ShowDocument(); }
};

// Object names of the visible, non-separator actions, in menu order.
QStringList VisibleItems(const QMenu* menu) {
    QStringList names;
    for (const QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            names << a->objectName();
    return names;
}

} // namespace

TEST_F(ShowControl, WithoutAShowTheWindowLooksAndSavesAsItAlwaysDid) {
    Start();
    // The client area size without a show. The show tests compare against this size plus the
    // strip.
    EXPECT_EQ(Find("Client")->size(), QSize(274, 346));
    EXPECT_FALSE(Find("ShowStrip")->isVisible());
    EXPECT_FALSE(Find("cbShowCueTitle")->isVisibleTo(window.get()));
    EXPECT_FALSE(VisibleItems(Find<QMenu>("MnTimer")).contains(QStringLiteral("actNextCue")));
    EXPECT_TRUE(Find<QAction>("MnOpenShow")->isEnabled());
    EXPECT_FALSE(Find<QAction>("MnSaveShowAs")->isEnabled());
    EXPECT_FALSE(Find("LaTimecode")->isVisible()) << "no timecode source by default";
    EXPECT_TRUE(Close());
    const std::string saved = Get(ini);
    // Without a show, none of these sections is written.
    EXPECT_EQ(saved.find("[Show]"), std::string::npos);
    EXPECT_EQ(saved.find("[Timecode]"), std::string::npos);
    EXPECT_EQ(saved.find("[MIDI]"), std::string::npos);
}

TEST_F(ShowControl, AnOpenedShowRunsFromTheKeysOfBothWindowsAndComesBackAtItsCue) {
    Start();
    OpenShow(show);
    ASSERT_TRUE(Document().IsOpen());
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(Find("Client")->size(), QSize(274, 346 + 36)) << "the strip below the tabs";
    EXPECT_TRUE(Find("ShowStrip")->isVisible());
    EXPECT_EQ(Text("LaCurrentCue"), QStringLiteral("Now: no cue"));
    EXPECT_EQ(Text("LaNextCue"), QStringLiteral("Next: 1 Keynote (Anna)"));
    // The show's items follow the first nine visible items of the Timer menu.
    EXPECT_EQ(VisibleItems(Find<QMenu>("MnTimer")).mid(9),
              QStringLiteral("actPreviousCue MnLoadCue actNextCue actRunNextCue")
                  .split(QLatin1Char(' ')));

    // Next from the display window's keyboard, then from the control window's.
    ShowDisplayWindow();
    TFmDisplay* display = window->Display();
    display->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(display));
    // Ctrl+PageDown is Next Cue. The count becomes the cue's duration: "20:00" gives 20 * 60 =
    // 1200.
    QTest::keyClick(display, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(Count(), 20 * 60);
    EXPECT_EQ(Text("LaCurrentCue"), QStringLiteral("Now: 1 Keynote (Anna)"));
    // The Panel row has no speaker, so no bracketed name follows it.
    EXPECT_EQ(Text("LaNextCue"), QStringLiteral("Next: 2 Panel"));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_PageDown, Qt::ControlModifier);
    // "45m" from the file gives 45 * 60.
    EXPECT_EQ(Count(), 45 * 60);
    QTest::keyClick(window.get(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(Count(), 20 * 60) << "Previous";
    // Back on the Panel cue, which is saved as Current Cue=2.
    QTest::keyClick(window.get(), Qt::Key_PageDown, Qt::ControlModifier);

    EXPECT_TRUE(Close());
    const std::string saved = Get(ini);
    const std::size_t section = saved.find("[Show]\r\nFile=" + show + "\r\nCurrent Cue=2\r\n");
    ASSERT_NE(section, std::string::npos) << saved;
    // The [Show] section must be the last section in the file.
    EXPECT_EQ(saved.rfind('['), section) << "after the timer's own sections";

    Start();
    ASSERT_TRUE(Document().IsOpen());
    EXPECT_EQ(Document().Path(), show);
    // The file counts cues from 1 while the runner counts from 0, so Current Cue=2 comes back as
    // index 1.
    EXPECT_EQ(Document().Runner().Current(), std::optional<std::size_t>(1));
    EXPECT_EQ(Count(), 45 * 60);
    EXPECT_EQ(Text("LaCurrentCue"), QStringLiteral("Now: 2 Panel"));
    // The byte-order mark and CRLF line ends are still there.
    EXPECT_EQ(Get(show), kShow) << "opening and running never rewrite the show";
}

TEST_F(ShowControl, AShowThatCannotBeOpenedIsToldAndChangesNothing) {
    const std::string damaged = PathOf("damaged.csv");
    const std::string text = "Title,Duration\nA,1:00\nB,soon\n";
    Put(damaged, text);
    Start();
    OpenShow(show);
    OpenShow(damaged);
    OpenShow(PathOf("missing.csv"));
    // The damaged file and the missing file each raise a box. The first open raises none.
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("Line 3")))
        << dialogs.boxes[0].text.toStdString();
    EXPECT_TRUE(dialogs.boxes[1].text.contains(QStringLiteral("missing.csv")));
    EXPECT_EQ(Document().Path(), show) << "the show that was open stays open";
    // The three cues of the first show, loaded before the failed opens.
    EXPECT_EQ(Document().Show().Count(), 3u);
    EXPECT_EQ(Get(damaged), text);
}

TEST_F(ShowControl, AShowGoneSinceTheLastRunIsToldAndForgotten) {
    // A show file that does not exist.
    Put(ini, "[Show]\r\nFile=" + PathOf("gone.csv") + "\r\nCurrent Cue=2\r\n");
    Start();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, QStringLiteral("warning"));
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("gone.csv")));
    EXPECT_FALSE(Document().IsOpen());
    EXPECT_FALSE(Find("ShowStrip")->isVisible());
    EXPECT_TRUE(Close());
    // The forgotten show is saved as an empty file name with cue 0.
    EXPECT_NE(Get(ini).find("[Show]\r\nFile=\r\nCurrent Cue=0\r\n"), std::string::npos);
}

TEST_F(ShowControl, TheCueTitleShowsAboveTheTimeWhileChosen) {
    Start();
    OpenShow(show);
    ShowDisplayWindow();
    Trigger("actNextCue");
    TFmDisplay* display = window->Display();
    TDisplayLabel* title = display->CueTitleLabel();
    // The time's place before the title is shown, compared again after it is hidden.
    const QRect time = display->LaTime->geometry();
    EXPECT_FALSE(title->isVisible()) << "off by default";

    // The check box is on the Message tab, so that tab must be current to make it visible.
    Find<QTabWidget>("PageControl1")->setCurrentWidget(Find("tsMessage"));
    auto* check = Find<QCheckBox>("cbShowCueTitle");
    EXPECT_TRUE(check->isVisible()) << "on the Message tab while a show is open";
    check->setChecked(true);
    ASSERT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), QStringLiteral("Keynote"));
    EXPECT_EQ(title->y(), 0);
    // The title takes the top, and the time starts at or below its bottom.
    EXPECT_GE(display->LaTime->y(), title->height()) << "the time moves below the title";
    EXPECT_EQ(title->SetFont().family(), display->lblMessage->SetFont().family());

    Trigger("actNextCue");
    EXPECT_EQ(title->text(), QStringLiteral("Panel"));

    // Blackout takes the title with the time; its line stays.
    Trigger("actBlackout");
    // Blackout empties the title text, and a second Blackout brings back the cue it had.
    EXPECT_TRUE(title->text().isEmpty());
    Trigger("actBlackout");
    EXPECT_EQ(title->text(), QStringLiteral("Panel"));

    check->setChecked(false);
    EXPECT_FALSE(title->isVisible());
    EXPECT_EQ(display->LaTime->geometry(), time) << "the layout as without a show";
    check->setChecked(true);
    EXPECT_TRUE(Close());
    EXPECT_NE(Get(ini).find("Show Cue Title=1\r\n"), std::string::npos);

    Start();
    EXPECT_TRUE(Find<QCheckBox>("cbShowCueTitle")->isChecked());
    ShowDisplayWindow();
    EXPECT_TRUE(window->Display()->CueTitleLabel()->isVisible()) << "back after a restart";
    // The title comes back at the cue the show was left on.
    EXPECT_EQ(window->Display()->CueTitleLabel()->text(), QStringLiteral("Panel"));
}

TEST_F(ShowControl, RundownStartsANewShowWhenNoneIsOpenAndSavesItWhereTheOperatorSays) {
    Start();
    Trigger("MnRundown");
    ASSERT_NE(window->Rundown(), nullptr);
    EXPECT_TRUE(window->Rundown()->isVisible());
    ASSERT_TRUE(Document().IsOpen());
    // A new show has no path yet, and its SaveProblem says it cannot be saved where it is.
    EXPECT_TRUE(Document().Path().empty());
    EXPECT_FALSE(Document().SaveProblem().empty()) << "a new show lives in memory only";

    TCue cue;
    cue.Title = "Welcome";
    cue.Duration = 300;
    Document().Add(cue);
    const std::string saved = PathOf("new show.csv");
    // The answer the Save As dialog gives.
    dialogs.fileAnswers.push_back(QString::fromStdString(saved));
    Trigger("MnSaveShowAs");
    EXPECT_EQ(Document().Path(), saved);
    EXPECT_TRUE(Document().SaveProblem().empty());
    EXPECT_NE(Get(saved).find("Welcome"), std::string::npos);
}

TEST_F(ShowControl, EditsOnlyInMemoryAreNotDroppedWithoutAsking) {
    Start();
    Trigger("MnNewShow");
    TCue cue;
    cue.Title = "Unsaved";
    Document().Add(cue);
    // No confirm answer is queued, so the question is answered No and the show stays open.
    Trigger("MnCloseShow");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, QStringLiteral("question"));
    EXPECT_TRUE(Document().IsOpen()) << "answered No";
    dialogs.confirmAnswers.push_back(true);
    Trigger("MnCloseShow");
    EXPECT_FALSE(Document().IsOpen());
    EXPECT_FALSE(Find("ShowStrip")->isVisible());
    // The strip is gone, so the client area is back to its size without a show.
    EXPECT_EQ(Find("Client")->size(), QSize(274, 346));
}

TEST_F(ShowControl, ShowReportFollowsTheOpenShowAndKeepsOneWindow) {
    Start();
    QMenu* file = Find<QMenu>("MnFile");
    const QStringList items = VisibleItems(file);
    EXPECT_EQ(items.indexOf(QStringLiteral("MnShowReport")),
              items.indexOf(QStringLiteral("MnCloseShow")) + 1)
        << "after the show's items: " << items.join(QLatin1Char(' ')).toStdString();
    QAction* report = Find<QAction>("MnShowReport");
    EXPECT_FALSE(report->isEnabled()) << "no show is open";

    OpenShow(show);
    ASSERT_TRUE(Document().IsOpen());
    EXPECT_TRUE(report->isEnabled());
    report->trigger();
    TFmReport* first = window->ReportWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle().left(11), QStringLiteral("Show Report"));
    first->close();
    report->trigger();
    // Reopening reuses the window that was closed rather than creating a second one.
    EXPECT_EQ(window->ReportWindow(), first) << "one window, shown again";
    EXPECT_TRUE(first->isVisible());

    Trigger("MnCloseShow");
    EXPECT_FALSE(report->isEnabled());
    // The window goes before the document it reads, with the control window.
    EXPECT_TRUE(Close());
}

TEST_F(ShowControl, ALogThatCannotBeWrittenIsSaidInTheStripAndTheShowRunsOn) {
    // A folder where the log would go: no file can be written there, also as root.
    std::filesystem::create_directory(show + ".log.csv");
    Start();
    OpenShow(show);
    Trigger("actNextCue");
    Trigger("actRun");
    // Running the cue tries to write the log. The problem shows in the strip in place of the next
    // cue.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Document().LogProblem().empty(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Text("LaNextCue").startsWith(QStringLiteral("Show log not written")); }, 5000))
        << Text("LaNextCue").toStdString();
    // The show keeps running and no box opens.
    EXPECT_TRUE(dialogs.boxes.empty()) << "no box takes the keys in the middle of a show";
    EXPECT_EQ(window->Engine().CurrentState(), CounterState::Running);

    std::filesystem::remove(show + ".log.csv");
    // With the folder removed, the Pause writes the log, the problem clears and the strip shows
    // the next cue again.
    Trigger("actPause");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Document().LogProblem().empty(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Text("LaNextCue") == QStringLiteral("Next: 2 Panel"); }, 5000));
}
