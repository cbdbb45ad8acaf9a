// SPDX-License-Identifier: GPL-3.0-or-later

// The colour key without a compositing manager: the display window's shape is rebuilt from the
// rendered frame whenever what it draws changes. Two figures:
//   - the time per rebuild at 1920 × 1080 with the widest time at 999 points: rendering the
//     frame and turning it into rectangles (what the window does), and the rectangles alone;
//   - how many rebuilds one minute of the 24-hour clock with seconds causes (1200 ticks of
//     50 ms), which needs the real X11 platform: run it under Xvfb without a compositor, as
//     `xvfb-run -a ShapeMaskBench` does.
#include "DisplayWorld.hpp"
#include "Median.hpp"
#include "ShapeMask.hpp"
#include "TDisplayLabel.hpp"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace quorvane;
using namespace quorvane::testing;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRuns = 15;

void ShowFullHd(DisplayWorld& world, int points) {
    world.c.edTimeFontSize.SetValue(points);
    world.c.cbBorderless.SetChecked(true);
    world.c.cbTransparent.SetChecked(true);
    world.Show(0, 0, kWidth, kHeight);
    world.engine.SetDisplayBackColour(DisplayWorld::kBack);
    if (!QTest::qWaitForWindowExposed(&world.display))
        std::fprintf(stderr, "the display window was not exposed\n");
}

void TimePerRebuild() {
    DisplayWorld world;
    world.Prepare(0, 359999); // the widest count, "99:59:59"
    world.engine.Counter.Count = 270000;
    world.engine.actUpdateDisplayText.Execute();
    ShowFullHd(world, 999);
    QCoreApplication::processEvents();
    const QRgb key = QColor(static_cast<int>(DisplayWorld::kBack & 0xFF),
                            static_cast<int>((DisplayWorld::kBack >> 8) & 0xFF),
                            static_cast<int>((DisplayWorld::kBack >> 16) & 0xFF))
                         .rgb();
    QImage frame(kWidth, kHeight, QImage::Format_RGB32);
    std::vector<double> whole, rectanglesOnly;
    std::size_t rectangles = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        frame.fill(key);
        world.display.render(&frame);
        const auto rendered = Clock::now();
        rectangles = OpaqueRectangles(frame, key).size();
        const auto end = Clock::now();
        whole.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        rectanglesOnly.push_back(std::chrono::duration<double, std::milli>(end - rendered).count());
    }
    std::printf("mask rebuild, 1920 x 1080, \"%s\" at 999 pt: %zu rectangles\n",
                qPrintable(world.display.LaTime->text()), rectangles);
    std::printf("  render + rectangles: median %.2f ms (min %.2f, max %.2f)\n", Median(whole),
                *std::min_element(whole.begin(), whole.end()),
                *std::max_element(whole.begin(), whole.end()));
    std::printf("  rectangles alone:    median %.2f ms (min %.2f, max %.2f)\n",
                Median(rectanglesOnly),
                *std::min_element(rectanglesOnly.begin(), rectanglesOnly.end()),
                *std::max_element(rectanglesOnly.begin(), rectanglesOnly.end()));
}

void RebuildsPerMinute() {
    DisplayWorld world;
    world.clock.second = 12 * 3600;
    world.Prepare(5, 0); // 24 h clock hh:mm:ss
    ShowFullHd(world, 300);
    world.engine.actRun.Execute();
    QCoreApplication::processEvents();
    if (!world.display.ColourKeyShaped()) {
        std::printf("rebuilds per minute: not measured (needs X11 without a compositor)\n");
        return;
    }
    const int tick = world.engine.SecondTimer->Interval();
    const int before = world.display.ShapeRebuilds();
    int textChanges = 0;
    QString shown = world.display.LaTime->text();
    for (int n = 1; n <= 1200; ++n) {
        world.clock.second = 12 * 3600 + static_cast<int>((world.timers.now + tick) / 1000);
        world.timers.Advance(tick);
        QCoreApplication::processEvents();
        if (world.display.LaTime->text() != shown) {
            shown = world.display.LaTime->text();
            ++textChanges;
        }
    }
    std::printf("one minute of the clock with seconds (%d ticks of %d ms): %d text changes, %d "
                "mask rebuilds (target: one per change)\n",
                1200, tick, textChanges, world.display.ShapeRebuilds() - before);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::printf("platform %s\n", qPrintable(QGuiApplication::platformName()));
    TimePerRebuild();
    RebuildsPerMinute();
    return 0;
}
