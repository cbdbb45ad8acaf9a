// SPDX-License-Identifier: GPL-3.0-or-later

// The report's PDF read back by poppler's tools: its text as pdftotext extracts it, its pages as
// pdfinfo counts them, and its pages drawn by pdftoppm.
#include "ReportPdf.hpp"

#include "report/ReportFixture.hpp"

#include <QDir>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// exitCode stays -1 when the tool could not start, ran past the limit, or crashed.
struct ToolRun {
    int exitCode = -1;
    QString out;
};

// Waits up to 60 seconds. A program that cannot start also makes waitForFinished return false, so
// a missing tool gives the default ToolRun.
ToolRun Tool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    // A crash counts as -1 whatever exit code the process reports.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput())};
}

class ReportPdfTest : public ::testing::Test {
protected:
    QTemporaryDir folder;

    // Only pdfinfo is probed. If it is missing, every test in this fixture is skipped rather than
    // failed.
    void SetUp() override {
        if (Tool(QStringLiteral("pdfinfo"), {QStringLiteral("-v")}).exitCode < 0)
            GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh installs it)";
    }
    // Every call writes to the same path in the test's folder. WriteReportPdf returns an empty
    // string on success and an error text otherwise.
    QString Write(const TShowReport& report, QPageSize::PageSizeId size = QPageSize::A4) {
        const QString path = folder.filePath(QStringLiteral("report.pdf"));
        EXPECT_EQ(WriteReportPdf(report, path, QPageSize(size)), QString());
        return path;
    }
    // The extra options go before the fixed ones. The output file "-" sends the extracted text to
    // stdout.
    QString Text(const QString& path, const QStringList& extra = {}) {
        const ToolRun run =
            Tool(QStringLiteral("pdftotext"),
                 extra + QStringList{QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                     QStringLiteral("-")});
        EXPECT_EQ(run.exitCode, 0);
        return run.out;
    }
    QString Info(const QString& path, const char* field) {
        const ToolRun run = Tool(QStringLiteral("pdfinfo"), {path});
        EXPECT_EQ(run.exitCode, 0);
        // With the multiline option, ^ and $ match at each line of pdfinfo's output, so group 1 is
        // the rest of the line that starts with the field's name.
        const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(QLatin1String(field)),
                                      QRegularExpression::MultilineOption);
        return line.match(run.out).captured(1).trimmed();
    }
};

TEST_F(ReportPdfTest, AShortReportHasItsNameTotalsAndEveryTitle) {
    const QString path = Write(ThreeCueReport());
    // Among the expected texts, Planned 1260 s reads "21:00", Actual 5040 s reads "1:24:00", and
    // the -30 s over/under carries a true minus sign.
    const QString text = Text(path);
    for (const QString& expected :
         {QStringLiteral("Gala night.csv"), QStringLiteral("2024-05-31"),
          QStringLiteral("Planned: 21:00"), QStringLiteral("Actual: 1:24:00"),
          QStringLiteral("Over/Under: \u221200:30"), QStringLiteral("Most overrun:"),
          QStringLiteral("Welcome"), QStringLiteral("Keynote \u2014 Dr. M\u00fcller"),
          QStringLiteral("Late panel"), QStringLiteral("\u221201:00"), QStringLiteral("+00:30"),
          QStringLiteral("Page 1 of 1")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in:\n"
                                             << text.toStdString();
    EXPECT_EQ(Info(path, "Pages"), QStringLiteral("1"));
    EXPECT_TRUE(Info(path, "Page size").contains(QStringLiteral("(A4)")))
        << Info(path, "Page size").toStdString();
    EXPECT_TRUE(Info(path, "Title").contains(QStringLiteral("Gala night.csv")));
}

TEST_F(ReportPdfTest, ALongReportRunsOverNumberedPagesWithTheHeadingOnEach) {
    // 120 cues on Letter paper. pdfinfo gives Letter's size as 612 x 792 points.
    const QString path = Write(LongReport(120), QPageSize::Letter);
    const int pages = Info(path, "Pages").toInt();
    ASSERT_GE(pages, 3);
    EXPECT_TRUE(Info(path, "Page size").contains(QStringLiteral("612 x 792")))
        << Info(path, "Page size").toStdString();
    // The options -f 2 and -l 2 extract page 2 alone, so the heading and page number must be
    // repeated there.
    const QString second = Text(path, {QStringLiteral("-f"), QStringLiteral("2"),
                                       QStringLiteral("-l"), QStringLiteral("2")});
    EXPECT_TRUE(second.contains(QStringLiteral("Conference.csv"))) << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("Scheduled"))) << "the table's heading again";
    EXPECT_TRUE(second.contains(QStringLiteral("Page 2 of %1").arg(pages)));
    const QString all = Text(path);
    EXPECT_TRUE(all.contains(QStringLiteral("Session 120"))) << "the last cue is there";
    // The end of each long title must not appear on page 2, while its start does, so titles are
    // cut rather than wrapped or left out.
    EXPECT_FALSE(second.contains(QStringLiteral("on paper"))) << "long titles are cut short";
    EXPECT_TRUE(second.contains(QRegularExpression(QStringLiteral("Session \\d+: a talk"))))
        << "and keep their start";

    // Every page draws; the bars and the overruns' figures show red.
    const ToolRun render = Tool(QStringLiteral("pdftoppm"),
                                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
                                 path, folder.filePath(QStringLiteral("page"))});
    ASSERT_EQ(render.exitCode, 0);
    const QStringList images =
        QDir(folder.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(images.size(), pages);
    bool red = false;
    for (const QString& name : images) {
        const QImage image(folder.filePath(name));
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // A pixel counts as inked when its lightness is under 200. Each page must have
                // more than 1% of its pixels inked. For example, Letter at 40 dpi is 340x440
                // pixels, which is 149600, so more than 1496 must be inked.
                inked += pixel.lightness() < 200;
                red = red || (pixel.red() > 150 && pixel.green() < 90 && pixel.blue() < 90);
            }
        }
        EXPECT_GT(inked, image.width() * image.height() / 100) << name.toStdString() << " is blank";
    }
    EXPECT_TRUE(red);
}

TEST_F(ReportPdfTest, AFileThatCannotBeWrittenIsReported) {
    // The folder does not exist, so the write must fail with a non-empty error.
    const QString error = WriteReportPdf(
        ThreeCueReport(), folder.filePath(QStringLiteral("no such folder/report.pdf")),
        QPageSize(QPageSize::A4));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ReportPageSizeTest, LetterWhereTheLocalesCountryUsesItA4Elsewhere) {
    // Each locale paired with the page size expected for it. The "C" locale gets A4.
    const struct {
        const char* locale;
        QPageSize::PageSizeId size;
    } cases[] = {
        {"en_US", QPageSize::Letter}, {"en_CA", QPageSize::Letter}, {"fr_CA", QPageSize::Letter},
        {"es_MX", QPageSize::Letter}, {"en_GB", QPageSize::A4},     {"de_DE", QPageSize::A4},
        {"en_AU", QPageSize::A4},     {"C", QPageSize::A4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportPageSize(QLocale(QLatin1String(c.locale))).id(), c.size) << c.locale;
}

} // namespace
