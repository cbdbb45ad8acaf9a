// SPDX-License-Identifier: GPL-3.0-or-later

#include "MidiQueue.hpp"

#include <utility>

namespace quorvane {

TMidiQueue::TMidiQueue(TPoster poster, THandler handler)
    : m_poster(std::move(poster))
    , m_shared(std::make_shared<TShared>()) {
    m_shared->Handler = std::move(handler);
}

TMidiQueue::~TMidiQueue() {
    m_shared->Alive = false;
    m_shared->Handler = nullptr;
}

void TMidiQueue::Push(const TMidiEvent& event) {
    bool post = false;
    {
        std::lock_guard lock(m_shared->Lock);
        TShared& s = *m_shared;
        if (const auto* timecode = std::get_if<TTimecodeEvent>(&event)) {
            s.Timecode = *timecode;
        } else if (s.Count == kCapacity) {
            s.Dropped.fetch_add(1, std::memory_order_relaxed);
            return;
        } else {
            s.Ring[(s.Head + s.Count) % kCapacity] = event;
            ++s.Count;
        }
        post = !std::exchange(s.DrainPosted, true);
    }
    if (post)
        m_poster([weak = std::weak_ptr<TShared>(m_shared)] {
            if (const std::shared_ptr<TShared> shared = weak.lock())
                Drain(shared);
        });
}

void TMidiQueue::Drain(const std::shared_ptr<TShared>& shared) {
    TShared& s = *shared;
    std::vector<TMidiEvent> taken;
    taken.reserve(kCapacity + 1);
    {
        std::lock_guard lock(s.Lock);
        for (std::size_t i = 0; i < s.Count; ++i)
            taken.push_back(s.Ring[(s.Head + i) % kCapacity]);
        s.Head = 0;
        s.Count = 0;
        if (s.Timecode)
            taken.push_back(*std::exchange(s.Timecode, std::nullopt));
        // Events pushed from here on post the next drain.
        s.DrainPosted = false;
    }
    // The handler may run a command that processes events (a box, a repaint); a drain posted
    // meanwhile takes its own events, and this one keeps its copies.
    for (const TMidiEvent& event : taken) {
        if (!s.Alive || !s.Handler)
            return;
        const THandler handler = s.Handler;
        handler(event);
    }
}

} // namespace quorvane
