// SPDX-License-Identifier: GPL-3.0-or-later

// The way from the MIDI threads to the UI thread: bounded, one drain posted at a time, timecode
// kept newest only, nothing delivered once the queue is gone.
#include "MidiQueue.hpp"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace quorvane;

namespace {

struct Posted {
    std::vector<std::function<void()>> handlers;
    void RunAll() {
        auto now = std::move(handlers);
        handlers.clear();
        for (auto& handler : now)
            handler();
    }
};

TMidiEvent Note(int number) {
    return TMidiTrigger{MidiKind::Note, number, 1};
}
TMidiEvent Time(int frames, bool running = true) {
    return TTimecodeEvent{{0, 0, 0, frames, TimecodeRate::Fps25}, running, frames};
}

TEST(MidiQueue, AFloodFromAnotherThreadIsBoundedAndCountedWithOneDrainPosted) {
    Posted posted;
    std::vector<TMidiEvent> seen;
    TMidiQueue queue(
        [&posted](std::function<void()> handler) { posted.handlers.push_back(handler); },
        [&seen](const TMidiEvent& event) { seen.push_back(event); });
    std::thread sender([&queue] {
        for (int i = 0; i < 10000; ++i)
            queue.Push(Note(i % 128));
        queue.Push(Time(3, false));
        queue.Push(Time(4));
    });
    sender.join();
    ASSERT_EQ(posted.handlers.size(), 1u);
    posted.RunAll();
    ASSERT_EQ(seen.size(), TMidiQueue::kCapacity + 1);
    EXPECT_EQ(seen.front(), Note(0)) << "the first ones are kept, in order";
    EXPECT_EQ(seen[TMidiQueue::kCapacity - 1], Note((TMidiQueue::kCapacity - 1) % 128));
    EXPECT_EQ(seen.back(), Time(4)) << "only the newest timecode";
    EXPECT_EQ(queue.Dropped(), 10000 - TMidiQueue::kCapacity);

    // Drained, it takes events again and posts once more.
    queue.Push(Note(5));
    ASSERT_EQ(posted.handlers.size(), 1u);
    posted.RunAll();
    EXPECT_EQ(seen.back(), Note(5));
}

TEST(MidiQueue, ADrainPostedBeforeTheQueueWentDeliversNothing) {
    Posted posted;
    int seen = 0;
    {
        TMidiQueue queue([&posted](std::function<void()> h) { posted.handlers.push_back(h); },
                         [&seen](const TMidiEvent&) { ++seen; });
        queue.Push(Note(1));
    }
    posted.RunAll();
    EXPECT_EQ(seen, 0);
}

} // namespace
