// SPDX-License-Identifier: GPL-3.0-or-later

// The display window at 1920 × 1080 on the offscreen platform: time per frame rendered into an
// image and the peak memory of each case, then how often the time label repaints during a minute
// of clock mode. Every case runs in a process of its own, so that its peak memory is its own.
//
//   DisplayRenderBench               runs every case and prints the figures
//   DisplayRenderBench --case NAME [FILE.png]   runs one case, saving its last frame if asked
#include "DisplayWorld.hpp"
#include "Median.hpp"
#include "TDisplayLabel.hpp"
#include "TVrPercentPie.hpp"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace quorvane;
using namespace quorvane::testing;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// 9 runs of 10 frames each give 90 timed frames. Each run contributes its mean time per frame, and
// the median is taken over the 9 runs.
constexpr int kRuns = 9;
constexpr int kFramesPerRun = 10;

// name is what --case takes and what the parent passes on; what is the row label in the table.
// timePoints is the time's font size, messageAndPie shows a message and the pie, and transparent
// turns on the colour key.
struct RenderCase {
    const char* name;
    const char* what;
    int timePoints;
    bool messageAndPie;
    bool transparent;
};

// Each layout is measured once without and once with the colour key, so the cost of the key shows
// as the difference between paired rows.
const RenderCase kRenderCases[] = {
    {"time999", "time at 999 pt", 999, false, false},
    {"time999-keyed", "time at 999 pt, colour key", 999, false, true},
    {"message300", "time at 300 pt, message, pie", 300, true, false},
    {"message300-keyed", "time at 300 pt, message, pie, colour key", 300, true, true},
};

// counterMode goes to Prepare. target is printed beside the measured repaint count of the time
// label, for comparison.
struct ClockCase {
    const char* name;
    const char* what;
    int counterMode;
    int startSecond; // of the day, when the minute starts
    int target;
    bool fit; // "Fit Time To Window"
};

// 1200 ticks of 50 ms: one minute. Without seconds the minute is taken across a change of the
// minute, so the text changes once.
const ClockCase kClockCases[] = {
    {"clock-seconds", "24 h clock hh:mm:ss", 5, 12 * 3600, 60, false},
    {"clock-minutes", "24 h clock hh:mm", 7, 12 * 3600 + 30, 1, false},
    {"clock-seconds-fitted", "24 h clock hh:mm:ss, fitted", 5, 12 * 3600, 60, true},
    {"clock-minutes-fitted", "24 h clock hh:mm, fitted", 7, 12 * 3600 + 30, 1, true},
};

// Returns the number on the first line of /proc/self/status that begins with field: "VmHWM:
// 123456 kB" gives 123456. stol skips the spaces and stops at " kB". It returns -1 when no line
// matches or the file cannot be read.
long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::stol(line.substr(length + 1));
    return -1;
}

void ShowFullHd(DisplayWorld& world) {
    world.c.cbBorderless.SetChecked(true); // the outer bounds are the client area
    world.Show(0, 0, kWidth, kHeight);
    if (!QTest::qWaitForWindowExposed(&world.display))
        std::fprintf(stderr, "the display window was not exposed\n");
}

// Sets the display up through its controls, renders it repeatedly into an image and prints one
// table row. It returns 1 when the colour key is not as asked or when the frame holds no digits.
int RunRender(const RenderCase& k, const char* saveAs) {
    DisplayWorld world;
    auto& c = world.c;
    c.edTimeFontSize.SetValue(k.timePoints);
    c.edMessageFontSize.SetValue(120);
    c.edMessageMode.SetItemIndex(4); // the time alone, centred; a message below it
    c.cbShowTimePie.SetChecked(k.messageAndPie);
    c.cbTransparent.SetChecked(k.transparent);
    world.Prepare(0, 359999); // the widest count, "99:59:59"
    world.engine.Counter.Count = 270000;
    // Redraws the text for the new Count before the window is shown.
    world.engine.actUpdateDisplayText.Execute();
    ShowFullHd(world);
    world.engine.SetDisplayBackColour(DisplayWorld::kBack);
    if (k.messageAndPie) {
        c.edtMessageText.SetText("Five minutes left, please wrap up");
        world.engine.actMessageSend.Execute();
    }
    // Lets queued work from the changes above run before the colour key is checked and anything is
    // timed.
    QCoreApplication::processEvents();
    if (k.transparent != world.display.ColourKeyActive()) {
        std::fprintf(stderr, "%s: the colour key is not as asked\n", k.name);
        return 1;
    }
    // VmHWM is the process's peak resident size so far. Read here, it covers the set-up; the
    // reading at the end adds the rendering.
    const long setupPeak = StatusKilobytes("VmHWM:");

    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const auto render = [&] {
        // Cleared on every frame, so each render starts from the same empty image.
        frame.fill(Qt::transparent);
        world.display.render(&frame);
    };
    // The first render is timed on its own and kept out of the per-frame figures. Three untimed
    // renders follow before the timed runs.
    const auto firstStart = Clock::now();
    render();
    const double first =
        std::chrono::duration<double, std::milli>(Clock::now() - firstStart).count();
    for (int i = 0; i < 3; ++i)
        render();
    std::vector<double> perFrame;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        for (int i = 0; i < kFramesPerRun; ++i)
            render();
        perFrame.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count() /
                           kFramesPerRun);
    }
    // The frame must hold the digits, or the figures measure nothing.
    const QColor digits(static_cast<int>(DisplayWorld::kStop & 0xFF),
                        static_cast<int>((DisplayWorld::kStop >> 8) & 0xFF),
                        static_cast<int>((DisplayWorld::kStop >> 16) & 0xFF));
    // Samples every fourth pixel in both directions, 480 × 270 points. Only an exact match with
    // the digit colour counts, so blended edge pixels do not.
    long inked = 0;
    for (int y = 0; y < kHeight; y += 4)
        for (int x = 0; x < kWidth; x += 4)
            inked += frame.pixelColor(x, y) == digits;
    if (inked == 0) {
        std::fprintf(stderr, "%s: no digits in the frame\n", k.name);
        return 1;
    }
    // A failed save is reported but does not fail the case.
    if (saveAs && !frame.save(QString::fromLocal8Bit(saveAs)))
        std::fprintf(stderr, "%s: cannot write %s\n", k.name, saveAs);
    // The set-up and peak columns are VmHWM's kilobytes divided by 1024, which is whole MiB
    // rounded down.
    std::printf("%-42s  %8.2f  %8.2f  %8.2f  %8.2f  %7ld  %7ld\n", k.what, Median(perFrame),
                *std::min_element(perFrame.begin(), perFrame.end()),
                *std::max_element(perFrame.begin(), perFrame.end()), first, setupPeak / 1024,
                StatusKilobytes("VmHWM:") / 1024);
    return 0;
}

// Counts the paint events that reach the objects it watches. Returning false lets each paint go on
// as usual.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Drives the display through 1200 ticks of fake timers and a fake clock. It counts how often the
// time's text changes and how often the time label and the other widgets repaint.
int RunClock(const ClockCase& k) {
    DisplayWorld world;
    auto& c = world.c;
    c.edTimeFontSize.SetValue(300);
    c.cbShowTimePie.SetChecked(true); // never shown in the clock modes
    c.cbFitTime.SetChecked(k.fit);
    world.clock.second = k.startSecond;
    world.Prepare(k.counterMode, 0);
    ShowFullHd(world);
    world.display.ApplyFitting();
    world.engine.actRun.Execute();
    QCoreApplication::processEvents();

    // Paints of the time label are counted apart from those of the message, the pie and the window
    // itself.
    PaintCounter time, others;
    world.display.LaTime->installEventFilter(&time);
    for (QWidget* w : std::initializer_list<QWidget*>{world.display.lblMessage,
                                                      world.display.PieChart, &world.display})
        w->installEventFilter(&others);
    // Each loop advances the fake timers by one interval of the engine's SecondTimer.
    const int tick = world.engine.SecondTimer->Interval();
    int textChanges = 0;
    QString shown = world.display.LaTime->text();
    const auto start = Clock::now();
    for (int n = 1; n <= 1200; ++n) {
        // The desktop's clock as it reads when the n-th tick falls due.
        world.clock.second = k.startSecond + static_cast<int>((world.timers.now + tick) / 1000);
        world.timers.Advance(tick);
        QCoreApplication::processEvents();
        if (world.display.LaTime->text() != shown) {
            shown = world.display.LaTime->text();
            ++textChanges;
        }
    }
    // The wall time of the whole loop, processEvents included; the figure printed is this total
    // divided by 1200.
    const double total = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("%-30s  tick %d ms  text changes %3d  LaTime repaints %3d (target %2d)  "
                "other repaints %d  %.3f ms per tick\n",
                k.what, tick, textChanges, time.paints, k.target, others.paints, total / 1200);
    return 0;
}

// Looks the name up in both tables. An unknown name returns 2, which the parent counts as a
// failure.
int RunCase(const char* name, const char* saveAs) {
    for (const auto& k : kRenderCases)
        if (std::strcmp(k.name, name) == 0)
            return RunRender(k, saveAs);
    for (const auto& k : kClockCases)
        if (std::strcmp(k.name, name) == 0)
            return RunClock(k);
    std::fprintf(stderr, "no case named %s\n", name);
    return 2;
}

int RunChild(const char* self, const char* name) {
    const std::string command = std::string("'") + self + "' --case " + name;
    // Flushed first, so that the parent's header lines come out before the child writes its row to
    // the same output.
    std::fflush(stdout);
    // Any nonzero status from system counts as one failure, including a child that could not
    // start.
    return std::system(command.c_str()) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Set before any QApplication exists. Every child started through system inherits it, so all
    // cases run offscreen.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    // argc 3 is "--case NAME"; argc 4 adds the path for the PNG.
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--case") == 0) {
        // Only a child creates a QApplication. The parent only prints headers and starts the
        // children.
        QApplication app(argc, argv);
        return RunCase(argv[2], argc == 4 ? argv[3] : nullptr);
    }
    int failures = 0;
    std::printf("Display window %d x %d, offscreen; per frame: median of %d runs of %d frames\n\n",
                kWidth, kHeight, kRuns, kFramesPerRun);
    std::printf("%-42s  %8s  %8s  %8s  %8s  %7s  %7s\n", "case", "median", "min", "max", "first",
                "set-up", "peak");
    std::printf("%-42s  %8s  %8s  %8s  %8s  %7s  %7s\n", "", "ms", "ms", "ms", "ms", "MiB", "MiB");
    // A failed case adds one to failures but does not stop the rest. Any failure makes the exit
    // status 1.
    for (const auto& k : kRenderCases)
        failures += RunChild(argv[0], k.name);
    std::printf("\nRepaints of the time label during one minute of clock mode (1200 ticks)\n\n");
    for (const auto& k : kClockCases)
        failures += RunChild(argv[0], k.name);
    return failures == 0 ? 0 : 1;
}
