// SPDX-License-Identifier: GPL-3.0-or-later

// Writing the PDF of a 1,000-cue report, far more cues than a day runs, on A4: the time of each
// of a few runs (the fonts are loaded once, in the first) and the file's size. Run it with
// QT_QPA_PLATFORM=offscreen where there is no display.

#include "ReportPdf.hpp"
#include "report/ReportFixture.hpp"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quorvane;

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    constexpr std::size_t kCues = 1000;
    constexpr int kRuns = 5;
    const TShowReport report = testing::LongReport(kCues);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QString error = WriteReportPdf(report, path, QPageSize(QPageSize::A4));
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    const double first = times.front();
    std::sort(times.begin(), times.end());
    std::printf("PDF of a %zu-cue report (A4), %d runs\n", kCues, kRuns);
    std::printf("  first run:   %8.1f ms\n", first);
    std::printf("  fastest:     %8.1f ms\n", times.front());
    std::printf("  median:      %8.1f ms\n", times[times.size() / 2]);
    std::printf("  slowest:     %8.1f ms\n", times.back());
    std::printf("  file size:   %8.1f KiB\n", static_cast<double>(QFileInfo(path).size()) / 1024);
    return 0;
}
