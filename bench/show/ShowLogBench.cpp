// SPDX-License-Identifier: GPL-3.0-or-later

// The show log: reading a day's log of 10,000 events and building its report; what one event
// costs the UI thread (handing the line to the log's thread); and how late a 10 ms timer on the
// UI thread runs while a burst of events is written and synced on the log's thread. Prints
// figures; asserts nothing.

#include "ShowLog.hpp"
#include "ShowReport.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace quorvane;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kEvents = 10000;
constexpr int kCues = 100;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

TShow BenchShow() {
    TShow show;
    for (int i = 0; i < kCues; ++i) {
        TCue cue;
        cue.Title = "Session " + std::to_string(i + 1) + ", with \"quotes\"";
        cue.Duration = 300;
        show.Cues.push_back(cue);
    }
    show.Cues[0].ScheduledStart = 8 * 3600;
    return show;
}

// A day of a hundred cues, each loaded, run, paused and resumed, given and taken minutes, with
// messages and blackouts between, until 10,000 events.
std::string DayLog() {
    std::string text = std::string(kShowLogHeader) + "\n";
    TShowLogEvent event;
    int second = 8 * 3600;
    int written = 0;
    const auto put = [&](ShowLogEvent kind, std::size_t cue, std::string detail = {}) {
        event.Time = {2026, 12, 13, second / 3600, second / 60 % 60, second % 60};
        event.Event = kind;
        event.Cue = cue;
        event.Title = "Session " + std::to_string(cue) + ", with \"quotes\"";
        event.TimeLeft = 300 - (second % 300);
        event.Detail = std::move(detail);
        text += ShowLogLine(event);
        ++written;
        second += 2;
    };
    std::size_t cue = 0;
    while (written < kEvents) {
        cue = cue % kCues + 1;
        put(ShowLogEvent::CueLoaded, cue);
        put(ShowLogEvent::Run, cue);
        for (int k = 0; k < 19 && written < kEvents; ++k) {
            put(ShowLogEvent::Paused, cue);
            put(ShowLogEvent::Resumed, cue);
            put(ShowLogEvent::MinuteAdded, cue, "+60");
            put(ShowLogEvent::MessageSent, cue, "Wrap up, please");
            put(ShowLogEvent::MessageCleared, cue);
        }
        put(ShowLogEvent::Expired, cue, "stopped");
    }
    return text;
}

} // namespace

int main() {
    const TShow show = BenchShow();
    const std::string log = DayLog();
    std::vector<double> build;
    std::size_t events = 0, cues = 0;
    for (int round = 0; round < 20; ++round) {
        const auto start = Clock::now();
        const TShowLogRead read = ReadShowLog(log);
        const TShowReport report = BuildShowReport(read.Events, show, std::nullopt);
        build.push_back(Ms(Clock::now() - start));
        events = read.Events.size();
        cues = report.Cues.size();
    }
    std::printf("read a log of %zu events (%zu bytes) and build its report of %zu cues: "
                "median %.2f ms, worst %.2f ms\n",
                events, log.size(), cues, Percentile(build, 0.5), Percentile(build, 1.0));

    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("quorvane-log-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "bench.csv.log.csv").string();
    const std::string line =
        log.substr(log.find('\n') + 1, log.find('\n', log.find('\n') + 1) - log.find('\n'));
    {
        // The UI thread's part of one event: the line handed to the log's thread.
        TShowLogWriter writer;
        std::vector<double> hand;
        for (int i = 0; i < 2000; ++i) {
            const auto start = Clock::now();
            writer.Append(path, line);
            hand.push_back(Ms(Clock::now() - start) * 1000.0);
            if (i % 50 == 49)
                writer.Wait();
        }
        std::printf("one append on the UI thread: median %.2f us, 99th percentile %.2f us, "
                    "worst %.2f us\n",
                    Percentile(hand, 0.5), Percentile(hand, 0.99), Percentile(hand, 1.0));

        // A 10 ms timer on the UI thread that sends 20 events each time it fires, while the log's
        // thread syncs each one to the disk.
        const auto synced = Clock::now();
        writer.Wait();
        std::vector<double> late;
        auto due = Clock::now() + std::chrono::milliseconds(10);
        for (int tick = 0; tick < 200; ++tick) {
            std::this_thread::sleep_until(due);
            late.push_back(Ms(Clock::now() - due));
            for (int i = 0; i < 20; ++i)
                writer.Append(path, line);
            due += std::chrono::milliseconds(10);
        }
        const auto burst = Clock::now();
        writer.Wait();
        std::printf("10 ms timer during a burst of 4,000 appends: lateness median %.3f ms, "
                    "99th percentile %.3f ms, worst %.3f ms (the log's thread caught up %.0f ms "
                    "after the burst; %.0f ms since the first sync)\n",
                    Percentile(late, 0.5), Percentile(late, 0.99), Percentile(late, 1.0),
                    Ms(Clock::now() - burst), Ms(Clock::now() - synced));
    }
    std::filesystem::remove_all(folder);
    return 0;
}
