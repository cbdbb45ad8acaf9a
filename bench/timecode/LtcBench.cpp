// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of LTC input: (a) the CPU time of decoding a continuous signal, as a share of one
// core; (b) the latency from the end of a frame in the captured audio to its delivery on the
// consumer's thread, through SDL's disk driver with 240-sample (5 ms) buffers.

#include "LtcSignal.hpp"
#include "TLtcCapture.hpp"
#include "TLtcDecoder.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fstream>
#include <mutex>
#include <unistd.h>
#include <vector>

using namespace quorvane;

namespace {

constexpr int kRate = 48000;

double ThreadCpuSeconds() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

std::int64_t SteadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void DecodeCpu() {
    TLtcSignal signal;
    signal.AppendLtc({1, 0, 0, 0, TimecodeRate::Fps25}, 25 * 60, kRate);
    std::size_t frames = 0;
    TLtcDecoder decoder(kRate, [&](const TTimecodeEvent&) { ++frames; });
    const double seconds = static_cast<double>(signal.Samples.size()) / kRate;
    const double start = ThreadCpuSeconds();
    for (std::size_t first = 0; first < signal.Samples.size(); first += 256) {
        const std::size_t count = std::min<std::size_t>(256, signal.Samples.size() - first);
        decoder.Write(std::span(signal.Samples).subspan(first, count),
                      static_cast<std::int64_t>(first), 0);
    }
    const double cpu = ThreadCpuSeconds() - start;
    std::printf("decode: %.0f s of 25 fps LTC at 48 kHz in %.1f ms CPU: %.3f %% of one core "
                "(%zu frames)\n",
                seconds, cpu * 1e3, 100.0 * cpu / seconds, frames);
}

// The deliveries run on this thread as on a UI thread; the capture's callback times say when
// each buffer came in, and the earliest (least delayed) of them anchors the file's sample 0 in
// real time.
void CaptureLatency() {
    TLtcSignal signal;
    signal.AppendSilence(kRate / 5);
    signal.AppendLtc({1, 0, 0, 0, TimecodeRate::Fps25}, 25 * 10, kRate);
    const std::string path = "/tmp/ltc-bench-" + std::to_string(getpid()) + ".raw";
    {
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(signal.Samples.data()),
                   static_cast<std::streamsize>(signal.Samples.size() * sizeof(float)));
    }
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", path.c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> pending;
    struct TSeen {
        TTimecodeEvent Event;
        std::int64_t DeliveredAt;
    };
    std::vector<TSeen> seen;
    TLtcCapture capture(
        [&](std::function<void()> handler) {
            {
                const std::lock_guard lock(mutex);
                pending.push_back(std::move(handler));
            }
            wake.notify_one();
        },
        [&](const TTimecodeEvent& event) {
            seen.push_back({event, SteadyNow()});
        },
        {});
    const std::int64_t startedAt = SteadyNow();
    if (const std::string error = capture.Start("", 1); !error.empty()) {
        std::printf("capture: %s\n", error.c_str());
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline &&
           (seen.empty() || seen.back().Event.Time != AddFrames(signal.Values.end()[-2], 1))) {
        std::unique_lock lock(mutex);
        if (!wake.wait_until(lock, deadline, [&] { return !pending.empty(); })) {
            break;
        }
        auto handler = std::move(pending.front());
        pending.pop_front();
        lock.unlock();
        handler();
    }
    const std::uint64_t decoded = capture.FramesDecoded();
    capture.Stop();
    std::remove(path.c_str());
    if (seen.size() < 10) {
        std::printf("capture: only %zu events\n", seen.size());
        return;
    }
    // Sample 0 in real time: the event whose ReadAt (the frame's end by the buffer's arrival)
    // lies least after its place in the file.
    std::int64_t anchor = seen.front().Event.ReadAt;
    std::vector<std::int64_t> frameEnds;
    for (const TSeen& s : seen) {
        const auto index = static_cast<std::size_t>(
            std::find(signal.Values.begin(), signal.Values.end(), AddFrames(s.Event.Time, -1)) -
            signal.Values.begin());
        const std::int64_t end = signal.FrameEnds[index] * 1'000'000'000 / kRate;
        frameEnds.push_back(end);
        anchor = std::min(anchor, s.Event.ReadAt - end);
    }
    std::vector<double> toRead;
    std::vector<double> total;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        total.push_back(static_cast<double>(seen[i].DeliveredAt - anchor - frameEnds[i]) / 1e6);
        toRead.push_back(static_cast<double>(seen[i].DeliveredAt - seen[i].Event.ReadAt) / 1e6);
    }
    const auto report = [](const char* what, std::vector<double> values) {
        std::sort(values.begin(), values.end());
        std::printf("%s: median %.2f ms, maximum %.2f ms\n", what, values[values.size() / 2],
                    values.back());
    };
    std::printf("capture: %zu deliveries of %llu frames decoded, first after %.0f ms\n",
                seen.size(), static_cast<unsigned long long>(decoded),
                static_cast<double>(seen.front().DeliveredAt - startedAt) / 1e6);
    report("latency, frame's end in the audio to delivery (buffer included)", total);
    report("latency, frame's ReadAt to delivery (ring, decode, post)", toRead);
}

} // namespace

int main() {
    DecodeCpu();
    CaptureLatency();
    return 0;
}
