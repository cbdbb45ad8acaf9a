// SPDX-License-Identifier: GPL-3.0-or-later

// Reading and writing a show of 1,000 cues, far more than a day of speakers, with every column
// filled, notes over several lines and two extra columns; and the memory the read show holds per
// cue, taken from the allocator's count of bytes in use.

#include "CueTimeText.hpp"
#include "ShowCsv.hpp"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <string>

using namespace quorvane;

namespace {

constexpr int kCues = 1000;

const TShow& LargeShow() {
    static const TShow show = [] {
        TShow large;
        large.ExtraColumns = {"Camera", "Microphone"};
        for (int index = 0; index < kCues; ++index) {
            TCue cue;
            cue.Title = "Session " + std::to_string(index + 1) + ": a talk, with a comma";
            cue.Speaker = "Speaker Name " + std::to_string(index % 37);
            cue.Notes = "Slides on the left screen.\nQuestions \"after\" the talk.";
            if (index % 10 == 9) {
                cue.EndsAt = (9 * 3600 + index * 300) % kSecondsPerDay;
            } else {
                cue.Duration = 300 + index % 1200;
            }
            cue.Warning = 60;
            cue.Mode = CounterModeOf(index % 4);
            if (index % 50 == 0) {
                cue.ScheduledStart = 9 * 3600;
            }
            cue.EndAction = index % 3 == 0 ? CueEndAction::LoadNext : CueEndAction::RunNext;
            cue.Skip = index % 17 == 0;
            cue.ExtraColumns = {{"Camera", std::to_string(index % 4 + 1)},
                                {"Microphone", "Headset"}};
            large.Add(std::move(cue));
        }
        return large;
    }();
    return show;
}

const std::string& LargeFile() {
    static const std::string file = WriteShowCsv(LargeShow());
    return file;
}

void ReadShow(benchmark::State& state) {
    const std::string& file = LargeFile();
    for (auto _ : state) {
        ShowOrError show = ReadShowCsv(file);
        benchmark::DoNotOptimize(show);
    }
    state.SetLabel(std::to_string(kCues) + " cues, " + std::to_string(file.size() / 1000) + " kB");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
    state.SetItemsProcessed(state.iterations() * kCues);
}
BENCHMARK(ReadShow)->Unit(benchmark::kMicrosecond);

void WriteShow(benchmark::State& state) {
    const TShow& show = LargeShow();
    std::size_t size = 0;
    for (auto _ : state) {
        std::string file = WriteShowCsv(show);
        size = file.size();
        benchmark::DoNotOptimize(file);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.SetItemsProcessed(state.iterations() * kCues);
}
BENCHMARK(WriteShow)->Unit(benchmark::kMicrosecond);

// The heap a read show holds, per cue: the vector's slots of sizeof(TCue), with their spare
// capacity, and the strings and maps that outgrow them.
void MemoryPerCue(benchmark::State& state) {
    const std::string& file = LargeFile();
    double bytesPerCue = 0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        ShowOrError show = ReadShowCsv(file);
        const std::size_t after = mallinfo2().uordblks;
        benchmark::DoNotOptimize(show);
        bytesPerCue = static_cast<double>(after - before) / kCues;
    }
    state.counters["heap_bytes_per_cue"] = bytesPerCue;
    state.counters["sizeof_TCue"] = static_cast<double>(sizeof(TCue));
}
BENCHMARK(MemoryPerCue)->Iterations(3)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
