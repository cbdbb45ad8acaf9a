// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "MidiMessage.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quorvane {

// Carries parsed MIDI events from the threads that read the ports to the UI thread.
//
// Threads: `Push` is called on any thread (a MIDI back end's own, JACK's process thread); the
// handler runs on the UI thread, through the poster. At most one drain is posted at a time and
// the queue holds at most kCapacity events, so a flood of MIDI never piles work on the UI thread:
// what does not fit is dropped and counted. Timecode is a running value, so only the newest is
// kept. Neither side allocates while pushing, except the poster once per drain.
class TMidiQueue {
public:
    using TPoster = std::function<void(std::function<void()>)>;
    using THandler = std::function<void(const TMidiEvent&)>;

    static constexpr std::size_t kCapacity = 256;

    TMidiQueue(TPoster poster, THandler handler);
    // UI thread. A drain still posted afterwards finds nothing to hand over.
    ~TMidiQueue();
    TMidiQueue(const TMidiQueue&) = delete;
    TMidiQueue& operator=(const TMidiQueue&) = delete;

    void Push(const TMidiEvent& event);
    // Events dropped because the UI thread had not taken the ones before.
    std::uint64_t Dropped() const { return m_shared->Dropped.load(std::memory_order_relaxed); }

private:
    struct TShared {
        std::mutex Lock;
        std::array<TMidiEvent, kCapacity> Ring{};
        std::size_t Head = 0;
        std::size_t Count = 0;
        std::optional<TTimecodeEvent> Timecode;
        bool DrainPosted = false;
        std::atomic<std::uint64_t> Dropped{0};
        // UI thread only.
        THandler Handler;
        bool Alive = true;
    };
    static void Drain(const std::shared_ptr<TShared>& shared);

    TPoster m_poster;
    std::shared_ptr<TShared> m_shared;
};

} // namespace quorvane
