// SPDX-License-Identifier: GPL-3.0-or-later

// The rundown window under a real window manager (openbox on Xvfb), driven by real X input
// (xdotool): a drag of a row starts Qt's own drag and drop, which the offscreen platform cannot
// run, and a double-click and typing arrive as X events, as the operator's would.
#include "../RundownFixture.hpp"
#include "Eventually.hpp"

#include <QApplication>
#include <QProcess>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// Runs xdotool while the event loop goes on, so that the program answers the input as it comes
// (a drag's own event loop needs the moves while the button is still down).
void XDo(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(process.waitForStarted(5000));
    ASSERT_TRUE(Eventually([&] { return process.state() == QProcess::NotRunning; }, 20000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

QStringList At(const QPoint& p) {
    return {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
            QStringLiteral("sleep"), QStringLiteral("0.15")};
}

class RundownUnderX : public RundownTest {
protected:
    void OpenAndActivate(std::vector<TCue> cues) {
        Open(std::move(cues));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 10000));
    }
    // A point of a row's title cell on the screen, `fraction` of the way down the row.
    QPoint OnScreen(int row, double fraction = 0.5) const {
        QTableView* table = window->Table();
        const QRect cell = table->visualRect(Cell(row, TRundownModel::ColTitle));
        const QPoint inside(cell.center().x(),
                            cell.top() + static_cast<int>(cell.height() * fraction));
        return table->viewport()->mapToGlobal(inside);
    }
    // Presses on a row's title and drops it a quarter of the way down `onto`: before that row.
    void Drag(int row, int onto) {
        const QPoint from = OnScreen(row);
        const QPoint to = OnScreen(onto, 0.25);
        const QPoint started = from + QPoint(0, to.y() > from.y() ? 12 : -12);
        XDo(At(from) + QStringList{QStringLiteral("mousedown"), QStringLiteral("1")} + At(started) +
            At((started + to) / 2) + At(to) + At(to + QPoint(1, 0)) +
            QStringList{QStringLiteral("mouseup"), QStringLiteral("1")});
    }
};

TEST_F(RundownUnderX, DraggedRowsLandWhereTheyAreDroppedDownAndUp) {
    OpenAndActivate({CueOf("A"), CueOf("B"), CueOf("C"), CueOf("D"), CueOf("E")});
    const std::vector<std::string> down{"A", "C", "D", "B", "E"};
    Drag(1, 4);
    ASSERT_TRUE(Eventually([&] { return FileTitles() == down; }));
    EXPECT_EQ(TableTitles(), down);
    // The dragged cue stays selected in its new place.
    EXPECT_EQ(window->SelectedCue(), 3u);

    const std::vector<std::string> up{"D", "A", "C", "B", "E"};
    Drag(2, 0);
    ASSERT_TRUE(Eventually([&] { return FileTitles() == up; }));
    EXPECT_EQ(TableTitles(), up);
    EXPECT_EQ(document.Show().Count(), 5u);
    // Each drag is one edit to undo.
    document.Undo();
    EXPECT_EQ(FileTitles(), down);
}

TEST_F(RundownUnderX, DoubleClickLoadsTheCueIntoTheTimer) {
    OpenAndActivate({CueOf("A", 60), CueOf("B", 754), CueOf("C", 90)});
    const QPoint at = OnScreen(1);
    XDo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
         QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
         QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    ASSERT_TRUE(Eventually([&] { return document.Runner().Current() == 1u; }));
    EXPECT_EQ(engine.Counter.StartTime, 754);
    EXPECT_EQ(engine.Controls.EdStartMinutes.Value(), 12);
    EXPECT_EQ(engine.Controls.EdStartSeconds.Value(), 34);
    EXPECT_EQ(State(), CounterState::Stopped);
    // A double-click loads; it does not open an editor over the title.
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("edRundownCell")), nullptr);
    EXPECT_EQ(document.Show().Cues[1].Title, "B");
}

TEST_F(RundownUnderX, TitleTypedIntoItsCellLandsInTheFile) {
    OpenAndActivate({CueOf("A"), CueOf("B")});
    const QPoint at = OnScreen(1);
    XDo({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
         QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(Eventually([&] { return window->SelectedCue() == 1u; }));
    XDo({QStringLiteral("key"), QStringLiteral("F2"), QStringLiteral("ctrl+a")});
    ASSERT_TRUE(Eventually([] {
        const QWidget* focus = QApplication::focusWidget();
        return focus && focus->objectName() == QStringLiteral("edRundownCell");
    }));
    XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
         QStringLiteral("Opening words")});
    XDo({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(Eventually([&] { return FileShow().Cues[1].Title == "Opening words"; }));
    EXPECT_EQ(Text(1, TRundownModel::ColTitle), QStringLiteral("Opening words"));
    EXPECT_EQ(FileShow().Cues[0].Title, "A");
    // Typed text that is no length leaves the cue as it was.
    window->Table()->setCurrentIndex(Cell(1, TRundownModel::ColLength));
    XDo({QStringLiteral("key"), QStringLiteral("F2"), QStringLiteral("ctrl+a")});
    XDo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
         QStringLiteral("a while")});
    XDo({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(Eventually([&] { return !Find<QLabel>("lblRundownMessage")->text().isEmpty(); }));
    EXPECT_EQ(FileShow().Cues[1].Duration, 60);
}

} // namespace
