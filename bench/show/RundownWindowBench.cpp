// SPDX-License-Identifier: GPL-3.0-or-later

// The rundown window on a show of 1,000 cues: how long it takes to open (built, shown and
// painted once), how long one edit holds the UI thread (the show's text is made there, the file
// written by the document's writer thread), how long until the show file holds the edit, and how
// late a 10 ms timer on the same thread fires while a burst of such edits is saved, which is what
// the timer's tick would suffer. Figures only; run it on the offscreen platform or a real display.

#include "CueTimeText.hpp"
#include "ShowCsv.hpp"
#include "ShowDocument.hpp"
#include "TFmRundown.hpp"
#include "TRundownModel.hpp"
#include "engine/EngineHarness.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

constexpr int kCues = 1000;

TShow LargeShow() {
    TShow show;
    for (int index = 0; index < kCues; ++index) {
        TCue cue;
        cue.Title = "Session " + std::to_string(index + 1) + ": a talk, with a comma";
        cue.Speaker = "Speaker Name " + std::to_string(index % 37);
        cue.Notes = "Slides on the left screen.\nQuestions after the talk.";
        if (index % 10 == 9)
            cue.EndsAt = (9 * 3600 + index * 300) % kSecondsPerDay;
        else
            cue.Duration = 300 + index % 1200;
        cue.Warning = 60;
        cue.Mode = CounterModeOf(index % 4);
        if (index % 50 == 0)
            cue.ScheduledStart = 9 * 3600;
        cue.EndAction = index % 3 == 0 ? CueEndAction::LoadNext : CueEndAction::RunNext;
        cue.Skip = index % 17 == 0;
        show.Add(std::move(cue));
    }
    return show;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Ms(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void Report(const char* what, const std::vector<double>& ms) {
    std::printf("%-58s median %8.2f ms   max %8.2f ms   (%zu runs)\n", what, Median(ms),
                *std::max_element(ms.begin(), ms.end()), ms.size());
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("show.csv")).toStdString();
    std::ofstream(path, std::ios::binary) << WriteShowCsv(LargeShow());

    EngineWorld world;
    world.clock.second = 8 * 3600;
    // Called on the writer thread too: a queued call into the application's thread, as the
    // program's own poster does.
    TShowDocument document(world.engine, world.clock, [&app](std::function<void()> work) {
        QMetaObject::invokeMethod(
            &app, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
    });
    if (const auto error = document.Open(path)) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return 1;
    }
    const auto run = [](const std::function<void()>& work) { work(); };
    std::printf("Rundown window, %d cues, platform %s\n", kCues,
                qPrintable(QGuiApplication::platformName()));

    std::vector<double> open;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer timer;
        timer.start();
        auto window = std::make_unique<TFmRundown>(document, run);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return 1;
        window->repaint();
        open.push_back(Ms(timer));
    }
    Report("open the window (construct, show, first paint)", open);

    // The same edit with no window: what the document alone holds the UI thread for, and how
    // long until the file holds the edit (the writer idle when the edit comes).
    std::vector<double> bare;
    std::vector<double> onDisk;
    for (int i = 0; i < 50; ++i) {
        TCue cue = document.Show().Cues[static_cast<std::size_t>(i)];
        cue.Title = "Bare " + std::to_string(i);
        QElapsedTimer timer;
        timer.start();
        document.Replace(static_cast<std::size_t>(i), std::move(cue));
        bare.push_back(Ms(timer));
        document.Flush();
        onDisk.push_back(Ms(timer));
        QCoreApplication::processEvents();
    }
    Report("one edit through the document, UI thread, no window", bare);
    Report("one edit through the document until the file holds it", onDisk);

    TFmRundown window(document, run);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    TRundownModel* model = window.Model();
    int edits = 0;
    const auto edit = [&] {
        const int row = (edits * 37) % kCues;
        model->setData(model->index(row, TRundownModel::ColTitle),
                       QStringLiteral("Edited %1").arg(++edits));
    };
    std::vector<double> one;
    std::vector<double> oneOnDisk;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer timer;
        timer.start();
        edit();
        one.push_back(Ms(timer));
        document.Flush();
        oneOnDisk.push_back(Ms(timer));
        QCoreApplication::processEvents();
    }
    Report("one title edit through the table, UI thread", one);
    Report("one title edit through the table until the file holds it", oneOnDisk);

    // A burst of edits, one an event-loop turn as the operator's typing arrives, beside a 10 ms
    // precise timer standing in for the engine's tick.
    std::vector<double> lateness;
    QElapsedTimer since;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        lateness.push_back(std::max(0.0, Ms(since) - 10.0));
        since.start();
    });
    since.start();
    tick.start();
    QElapsedTimer burst;
    burst.start();
    constexpr int kBurst = 200;
    for (int i = 0; i < kBurst; ++i) {
        edit();
        QCoreApplication::processEvents();
    }
    const double burstMs = Ms(burst);
    tick.stop();
    if (lateness.empty())
        lateness.push_back(burstMs);
    Report("10 ms tick lateness during a burst of edits", lateness);
    std::printf("%-58s %8.2f ms for %d edits\n", "the burst on the UI thread", burstMs, kBurst);
    QElapsedTimer settle;
    settle.start();
    document.Flush();
    std::printf("%-58s %8.2f ms\n", "then until the file holds the last edit", Ms(settle));

    // The same timer with no edits, for comparison.
    std::vector<double> idle;
    QObject::disconnect(&tick, nullptr, nullptr, nullptr);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        idle.push_back(std::max(0.0, Ms(since) - 10.0));
        since.start();
    });
    since.start();
    tick.start();
    QTest::qWait(static_cast<int>(std::max(500.0, burstMs)));
    tick.stop();
    Report("10 ms tick lateness, idle", idle);
    return 0;
}
