// SPDX-License-Identifier: GPL-3.0-or-later

// From a MIDI message sent by another JACK client to its command's effect in the engine: a JACK
// server of its own on the dummy back end, the program's MIDI input on its virtual port, a
// sender connected to it, and a few hundred control changes that switch blackout over, each
// timed from just before the send to the moment the UI thread sees the engine changed.
//
// MidiLatencyBench [period frames, default 64] [messages, default 400]

#include "QtPoster.hpp"
#include "TMidiControl.hpp"
#include "engine/EngineHarness.hpp"
#include "midi/JackServer.hpp"
#include "midi/MidiSender.hpp"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace quorvane;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int period = argc > 1 ? std::atoi(argv[1]) : 64;
    const int count = argc > 2 ? std::atoi(argv[2]) : 400;
    testing::JackServer server;
    if (const std::string error = server.Start(period); !error.empty()) {
        std::fprintf(stderr, "MidiLatencyBench: %s\n", error.c_str());
        return 1;
    }
    testing::EngineWorld world;
    TMidiControl midi(world.engine, nullptr, QtPost);
    TMidiSettings settings;
    settings.Enabled = true;
    settings.Bindings[7] = "cc 20 any"; // Blackout
    if (const QString error = midi.Apply(settings); !error.isEmpty()) {
        std::fprintf(stderr, "MidiLatencyBench: %s\n", qPrintable(error));
        return 1;
    }
    testing::MidiSender sender;
    if (const std::string error = sender.Connect(midi); !error.empty()) {
        std::fprintf(stderr, "MidiLatencyBench: %s\n", error.c_str());
        return 1;
    }

    std::vector<double> latencies;
    int lost = 0;
    for (int i = 0; i < count; ++i) {
        const bool before = world.engine.Blackout();
        // A button's release first: a control change fires as it rises to the press.
        sender.Send({0xB0, 20, 0});
        const Clock::time_point sent = Clock::now();
        sender.Send({0xB0, 20, 127});
        const Clock::time_point deadline = sent + std::chrono::seconds(1);
        while (world.engine.Blackout() == before && Clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const Clock::time_point seen = Clock::now();
        if (world.engine.Blackout() == before) {
            ++lost;
            continue;
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(seen - sent).count());
        // Sends fall at varied points of JACK's cycle.
        std::this_thread::sleep_for(std::chrono::microseconds(300 + 137 * (i % 7)));
    }
    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty()) {
        std::fprintf(stderr, "MidiLatencyBench: no message had an effect\n");
        return 1;
    }
    const auto at = [&latencies](double q) {
        return latencies[static_cast<std::size_t>(q * static_cast<double>(latencies.size() - 1))];
    };
    std::printf("MIDI control change to blackout in the engine, JACK dummy, %d frames at 48 kHz "
                "(%.2f ms a cycle), %zu messages:\n",
                period, period * 1000.0 / 48000.0, latencies.size());
    std::printf(
        "  median %.3f ms, 90%% %.3f ms, 99%% %.3f ms, max %.3f ms; lost %d; dropped %llu\n",
        at(0.5), at(0.9), at(0.99), latencies.back(), lost,
        static_cast<unsigned long long>(midi.Input().Dropped()));
    return lost == 0 ? 0 : 1;
}
