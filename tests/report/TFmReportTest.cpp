// SPDX-License-Identifier: GPL-3.0-or-later

// The report window over a hand-made log: what it shows, the day it asks for, and what its
// buttons do with the dialogs a test answers.
#include "TFmReport.hpp"
#include "TReportModel.hpp"

#include "Eventually.hpp"
#include "report/ReportFixture.hpp"
#include "widgets/FakeDialogs.hpp"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// A log of two days that records which days were asked for and when it was cleared.
struct FakeLog {
    // Each report request as "report <day>", or "report latest" when no day is given, and "clear"
    // for each clear, in the order they came.
    std::vector<std::string> calls;
    // Empty means a clear succeeds. Otherwise the clear fails and this is the error text it
    // returns.
    std::string clearError;
    std::string problem;
    // Set by a successful clear. From then on, every report has no days, no cues and zero totals.
    bool cleared = false;

    // Starts from the three-cue report. After a clear everything is emptied. For the day
    // 2024-05-30, only the first cue is kept, retitled "Rehearsal". Any other day gets the report
    // unchanged.
    TShowReport Report(const std::optional<std::string>& day) {
        calls.push_back("report " + day.value_or("latest"));
        TShowReport report = ThreeCueReport();
        if (cleared) {
            report.Days.clear();
            report.Day.clear();
            report.Cues.clear();
            report.MostOverrun.clear();
            report.Planned = report.Actual = report.OverUnder = 0;
        } else if (day == "2024-05-30") {
            report.Day = *day;
            report.Cues.resize(1);
            report.Cues[0].Title = "Rehearsal";
            report.MostOverrun = {0};
        }
        return report;
    }
    // The callbacks are passed in TLog's order: report, clear, problem and log path. They capture
    // this, so the FakeLog must outlive the window. The fixture declares log before window, so the
    // window is destroyed first.
    TFmReport::TLog Log(const QString& folder) {
        return {[this](const std::optional<std::string>& day) { return Report(day); },
                [this] {
                    calls.push_back("clear");
                    cleared = clearError.empty();
                    return clearError;
                },
                [this] { return problem; },
                [folder] {
                    // The log sits in the test's folder. The export test expects the CSV to be
                    // offered beside it.
                    return (folder + QStringLiteral("/Gala night.csv.log.csv")).toStdString();
                }};
    }
};

class TFmReportTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    FakeLog log;
    FakeDialogs dialogs;
    std::unique_ptr<TFmReport> window;

    // Replaces any earlier window. The new window asks the log for its report as soon as it is
    // built.
    void Open() {
        window = std::make_unique<TFmReport>(log.Log(folder.path()), dialogs);
        window->show();
    }
    // Looks a child up by object name. A missing child is a non-fatal failure and returns null.
    template <class T> T* Find(const char* name) {
        T* child = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QString Cell(int row, int column) {
        return window->Table()->model()->index(row, column).data().toString();
    }
};

TEST_F(TFmReportTest, TheTableShowsEveryCueAsTheOperatorReadsIt) {
    Open();
    ASSERT_EQ(window->Table()->model()->rowCount(), 3);
    // Keynote's 65 s paused reads "01:05" and its -60 s added reads "−01:00". Late panel has no
    // plan, so its scheduled, planned and over/under cells are empty. Its end at 25:03:20 reads
    // "01:03:20", and its actual 3810 s reads "1:03:30".
    const char* expected[3][TReportModel::ColumnCount] = {
        {"1", "Welcome", "10:00:00", "10:01:00", "10:00:05", "10:01:35", "00:00", "+00:30", "01:00",
         "01:30", "+00:30"},
        {"2", "Keynote \u2014 Dr. M\u00fcller", "10:01:00", "10:21:00", "10:01:40", "10:20:40",
         "01:05", "\u221201:00", "20:00", "19:00", "\u221201:00"},
        {"4", "Late panel", "", "", "23:59:50", "01:03:20", "00:00", "00:00", "", "1:03:30", ""},
    };
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < TReportModel::ColumnCount; ++column)
            EXPECT_EQ(Cell(row, column).toStdString(), expected[row][column])
                << "row " << row << ", " << TReportModel::Heading(column).toStdString();
    const auto colour = [&](int row, int column) {
        // An invalid QVariant in this role means the cell uses the default colour.
        return window->Table()->model()->index(row, column).data(Qt::ForegroundRole);
    };
    EXPECT_EQ(colour(0, TReportModel::ColOverUnder).value<QColor>(), TReportModel::kOverrunColour)
        << "an overrun is red";
    EXPECT_EQ(colour(0, TReportModel::ColActual).value<QColor>(), TReportModel::kOverrunColour);
    EXPECT_FALSE(colour(1, TReportModel::ColOverUnder).isValid()) << "an underrun is not red";
    EXPECT_FALSE(colour(0, TReportModel::ColTitle).isValid());

    EXPECT_EQ(Find<QLabel>("laReportTotals")->text(),
              QStringLiteral("Planned 21:00 \u00b7 Actual 1:24:00 \u00b7 Over/Under \u221200:30"));
    // MostOverrun holds the cue index 0, which is shown as that cue's number, title and signed
    // over/under.
    EXPECT_EQ(Find<QLabel>("laReportMostOverrun")->text(),
              QStringLiteral("Most overrun: 1 Welcome (+00:30)"));
    EXPECT_TRUE(Find<QLabel>("laReportLogProblem")->isHidden());
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("Gala night")));
    // Every button, day chooser and table directly under the window must have both an object name
    // and an accessible name.
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QPushButton*>(child) || qobject_cast<QComboBox*>(child) ||
            qobject_cast<QTableView*>(child)) {
            EXPECT_FALSE(child->objectName().isEmpty());
            EXPECT_FALSE(child->accessibleName().isEmpty()) << child->objectName().toStdString();
        }
    }
}

TEST_F(TFmReportTest, TheDayChooserListsTheLogsDaysAndReadsTheChosenOne) {
    Open();
    auto* days = Find<QComboBox>("cbReportDay");
    ASSERT_EQ(days->count(), 2);
    EXPECT_EQ(days->currentText(), QStringLiteral("2024-05-31")) << "the latest day first";
    log.calls.clear();
    // Choosing a day reads that day's report at once, so the table drops to the one retitled cue.
    days->setCurrentIndex(0);
    EXPECT_EQ(log.calls, std::vector<std::string>{"report 2024-05-30"});
    ASSERT_EQ(window->Table()->model()->rowCount(), 1);
    EXPECT_EQ(Cell(0, TReportModel::ColTitle), QStringLiteral("Rehearsal"));
    EXPECT_EQ(days->currentText(), QStringLiteral("2024-05-30"));

    log.calls.clear();
    // Refreshing reads the chosen day again, not the latest day.
    QTest::mouseClick(Find<QPushButton>("btReportRefresh"), Qt::LeftButton);
    EXPECT_EQ(log.calls, std::vector<std::string>{"report 2024-05-30"}) << "the chosen day stays";
}

TEST_F(TFmReportTest, ExportCsvWritesTheReportsCsvBytes) {
    Open();
    const QString path = folder.filePath(QStringLiteral("out.csv"));
    // The file the fake save dialog will answer with next. saveRequests records what each request
    // offered.
    dialogs.fileAnswers = {path};
    QTest::mouseClick(Find<QPushButton>("btReportExportCsv"), Qt::LeftButton);
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0][1],
              folder.filePath(QStringLiteral("Gala night report 2024-05-31.csv")))
        << "offered beside the log, named after the show and its day";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file's bytes must equal ReportCsv for the same report.
    EXPECT_EQ(file.readAll().toStdString(), ReportCsv(ThreeCueReport()));
    EXPECT_TRUE(dialogs.boxes.empty());

    // A file that cannot be written is said so, and nothing else happens.
    dialogs.fileAnswers = {folder.filePath(QStringLiteral("no such folder/out.csv"))};
    QTest::mouseClick(Find<QPushButton>("btReportExportCsv"), Qt::LeftButton);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, QStringLiteral("error"));

    // Cancelled: nothing written.
    QTest::mouseClick(Find<QPushButton>("btReportExportCsv"), Qt::LeftButton);
    EXPECT_EQ(dialogs.boxes.size(), 1u);
}

TEST_F(TFmReportTest, ClearLogAsksFirstAndSaysWhyItCouldNot) {
    struct Case {
        const char* name;
        bool confirm;
        std::string error;
        std::vector<std::string> calls;
        std::vector<QString> boxes;
        // The number of table rows expected once the click has been handled.
        int rowsAfter;
    } cases[] = {
        {"declined", false, "", {}, {QStringLiteral("question")}, 3},
        {"cleared", true, "", {"clear", "report latest"}, {QStringLiteral("question")}, 0},
        {"refused",
         true,
         "The log could not be renamed: permission denied.",
         {"clear", "report latest"},
         {QStringLiteral("question"), QStringLiteral("error")},
         3},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh log and fresh dialogs and opens a new window. The
        // callbacks still reach log because assigning to it keeps the same object.
        log = FakeLog{};
        log.clearError = c.error;
        dialogs = FakeDialogs{};
        dialogs.confirmAnswers = {c.confirm};
        Open();
        // Requests made while opening are dropped, so only the click's calls are compared.
        log.calls.clear();
        QTest::mouseClick(Find<QPushButton>("btReportClearLog"), Qt::LeftButton);
        EXPECT_EQ(log.calls, c.calls) << c.name;
        std::vector<QString> kinds;
        for (const auto& box : dialogs.boxes)
            kinds.push_back(box.kind);
        EXPECT_EQ(kinds, c.boxes) << c.name;
        // The error box must show the clear's error text exactly.
        if (!c.error.empty() && dialogs.boxes.size() == 2) {
            EXPECT_EQ(dialogs.boxes[1].text.toStdString(), c.error) << c.name;
        }
        // A declined or refused clear keeps all 3 rows. A successful clear rereads the latest
        // report and finds no cues.
        EXPECT_EQ(window->Table()->model()->rowCount(), c.rowsAfter) << c.name;
    }
}

TEST_F(TFmReportTest, ALogProblemShowsInRed) {
    // The problem text is read when the window opens.
    log.problem = "The show log cannot be written: the disk is full.";
    Open();
    auto* problem = Find<QLabel>("laReportLogProblem");
    EXPECT_TRUE(problem->isVisible());
    EXPECT_EQ(problem->text().toStdString(), log.problem);
    EXPECT_EQ(problem->palette().color(QPalette::WindowText), QColor(0xc0, 0x10, 0x10));
    log.problem.clear();
    // The problem is cleared in the log and the refresh reads it again, so the label must hide.
    QTest::mouseClick(Find<QPushButton>("btReportRefresh"), Qt::LeftButton);
    EXPECT_TRUE(problem->isHidden()) << "a problem gone is no longer shown";
}

} // namespace
