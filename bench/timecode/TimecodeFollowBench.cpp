// SPDX-License-Identifier: GPL-3.0-or-later
// The latency from an LTC frame to the count the windows show: the program's control window
// (offscreen) with the timer's own Ends At Timecode, its timecode keeper reading LTC through
// SDL's disk driver, decoded by the real decoder and capture thread, posted to the event loop,
// followed by the follower, counted by the engine, and painted. Measured from each frame's
// ReadAt (when its last sample had been captured, as the capture's buffer times tell) to:
// (a) the follower's change, the engine's count set, for every frame delivered;
// (b) the next paint of the time in the control window and in the display window, for every
// frame that changed the time shown. The decoding's own CPU time is LtcBench's figure.

#include "LtcSignal.hpp"
#include "TDisplayLabel.hpp"
#include "TFmDisplay.hpp"
#include "TFmMain.hpp"
#include "TQtTimerFactory.hpp"
#include "TSystemClock.hpp"
#include "TimeLeft.hpp"
#include "TimecodeFollower.hpp"
#include "TimecodeKeeper.hpp"
#include "engine/EngineHarness.hpp"
#include "widgets/FakeDialogs.hpp"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace quorvane;

namespace {

constexpr int kRate = 48000;
constexpr int kRollSeconds = 75;

std::int64_t SteadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Notes the time of each paint of a widget.
class TPaintWatch : public QObject {
public:
    std::function<void(std::int64_t)> OnPaint;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && OnPaint)
            OnPaint(SteadyNow());
        return QObject::eventFilter(watched, event);
    }
};

// ReadAt of the frames that changed the time shown, until a paint of one window's time shows
// them. Starting the count processes pending events, so a paint may come before the follower
// has told of its change: a paint since the frame was read then counts for it.
struct TPaintLatency {
    std::deque<std::int64_t> Waiting;
    std::vector<double> Milliseconds;
    std::int64_t LastPaint = 0;

    void Painted(std::int64_t at) {
        LastPaint = at;
        for (const std::int64_t readAt : Waiting)
            Milliseconds.push_back(static_cast<double>(at - readAt) / 1e6);
        Waiting.clear();
    }
    void Changed(std::int64_t readAt) {
        if (LastPaint > readAt)
            Milliseconds.push_back(static_cast<double>(LastPaint - readAt) / 1e6);
        else
            Waiting.push_back(readAt);
    }
};

void Report(const char* what, std::vector<double> values) {
    if (values.empty()) {
        std::printf("%s: none\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    std::printf("%s: %zu, median %.2f ms, 99th %.2f ms, maximum %.2f ms\n", what, values.size(),
                values[values.size() / 2], values[values.size() * 99 / 100], values.back());
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string folder = "/tmp/timecode-follow-bench-" + std::to_string(getpid());
    const std::string input = folder + ".raw";
    const std::string ini = folder + ".ini";
    {
        TLtcSignal signal;
        signal.AppendSilence(kRate / 5);
        signal.AppendLtc({1, 0, 0, 0, TimecodeRate::Fps25}, 25 * kRollSeconds, kRate);
        signal.AppendSilence(kRate);
        std::ofstream file(input, std::ios::binary);
        file.write(reinterpret_cast<const char*>(signal.Samples.data()),
                   static_cast<std::streamsize>(signal.Samples.size() * sizeof(float)));
        std::ofstream(ini, std::ios::binary)
            << "[Timecode]\r\nSource=LTC\r\nChannel=1\r\nEnds At Timecode=01:05:00:00\r\n";
    }
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", input.c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);

    QApplication app(argc, argv);
    TSystemClock clock;
    TQtTimerFactory timers;
    testing::FakeSound sound;
    testing::FakeDialogs dialogs;
    std::vector<double> toCount;
    TPaintLatency control;
    TPaintLatency display;
    QString lastShown;
    std::int64_t lastReadAt = 0;
    {
        TFmMain window(clock, timers, sound, dialogs,
                       TSettingsChoice{ini, SettingsSource::Argument});
        if (!window.Timecode().InputError().isEmpty()) {
            std::printf("%s\n", window.Timecode().InputError().toStdString().c_str());
            return 1;
        }
        window.show();
        window.Engine().Controls.MnDisplayWindow.SetChecked(true);
        window.ShowDisplayWindow(true);
        TPaintWatch controlPaint;
        TPaintWatch displayPaint;
        controlPaint.OnPaint = [&](std::int64_t at) { control.Painted(at); };
        displayPaint.OnPaint = [&](std::int64_t at) { display.Painted(at); };
        window.findChild<QLabel*>(QStringLiteral("LaTime"))->installEventFilter(&controlPaint);
        window.Display()->LaTime->installEventFilter(&displayPaint);

        TTimecodeFollower& follower = window.Timecode().Follower();
        // A frame that leaves the time as it stands repaints nothing.
        const QLabel* time = window.findChild<QLabel*>(QStringLiteral("LaTime"));
        lastShown = time->text();
        follower.Changed.Watch([&] {
            if (!follower.Running() || follower.LatestAt() == lastReadAt)
                return;
            const std::int64_t now = SteadyNow();
            lastReadAt = follower.LatestAt();
            toCount.push_back(static_cast<double>(now - lastReadAt) / 1e6);
            if (time->text() != lastShown) {
                control.Changed(lastReadAt);
                display.Changed(lastReadAt);
                lastShown = time->text();
            }
        });
        // The whole file plays, then the count holds after the freewheel.
        QTimer::singleShot((kRollSeconds + 3) * 1000, &app, &QCoreApplication::quit);
        app.exec();
        std::printf("roll of %d s at 25 fps through SDL's disk driver (48 kHz, 5 ms buffers); "
                    "count at the end %lld s, %s\n",
                    kRollSeconds, static_cast<long long>(TimeLeftOf(window.Engine()).value_or(-1)),
                    follower.Running() ? "still running" : "held");
        window.close();
    }
    Report("frame's ReadAt to the count set (every frame delivered)", toCount);
    Report("frame's ReadAt to the control window's time painted (time changes)",
           control.Milliseconds);
    Report("frame's ReadAt to the display window's time painted (time changes)",
           display.Milliseconds);
    std::remove(input.c_str());
    std::remove(ini.c_str());
    return 0;
}
