// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Stands in for the event loop that the show's posters reach: posted work waits until the test
// runs it. The show file's writer and the log's thread post from their own threads, hence the
// lock.

#include "ShowRunner.hpp"

#include <deque>
#include <functional>
#include <mutex>

namespace quorvane::testing {

class PostQueue {
public:
    TShowRunner::TPoster Poster() {
        return [this](std::function<void()> work) {
            std::lock_guard lock(m_mutex);
            m_work.push_back(std::move(work));
        };
    }
    // Runs what was posted, and what that posts in turn, until nothing waits.
    void Run() {
        for (;;) {
            std::function<void()> work;
            {
                std::lock_guard lock(m_mutex);
                if (m_work.empty())
                    return;
                work = std::move(m_work.front());
                m_work.pop_front();
            }
            work();
        }
    }

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_work;
};

} // namespace quorvane::testing
