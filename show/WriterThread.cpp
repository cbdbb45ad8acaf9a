// SPDX-License-Identifier: GPL-3.0-or-later

#include "WriterThread.hpp"

#include <exception>
#include <utility>

namespace quorvane {

TWriterThread::TWriterThread(TWrite write, WriteMerge merge, std::function<void()> written)
    : m_write(std::move(write))
    , m_merge(merge)
    , m_written(std::move(written))
    , m_thread([this] { Run(); }) {}

TWriterThread::~TWriterThread() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

std::uint64_t TWriterThread::Put(std::string path, std::string text) {
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(m_mutex);
        ticket = ++m_asked;
        // Only the last waiting write is joined: one of another file waiting behind it keeps its
        // place, so that files are written in the order they were asked for.
        if (m_merge == WriteMerge::NewestOfAFile && !m_waiting.empty() &&
            m_waiting.back().Path == path) {
            m_waiting.back().Ticket = ticket;
            m_waiting.back().Text = std::move(text);
        } else {
            m_waiting.push_back({ticket, std::move(path), std::move(text)});
        }
    }
    m_wake.notify_one();
    return ticket;
}

void TWriterThread::Wait() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_waiting.empty() && !m_writing; });
}

TWriterThread::TResult TWriterThread::Latest() const {
    std::lock_guard lock(m_mutex);
    return m_latest;
}

std::uint64_t TWriterThread::Asked() const {
    std::lock_guard lock(m_mutex);
    return m_asked;
}

void TWriterThread::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_waiting.empty(); });
        // Stopping still writes what waits: the last edits belong in the show file, and "Program
        // Ended" is the last line of its log.
        if (m_waiting.empty())
            return;
        TJob job = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_writing = true;
        lock.unlock();

        TResult result{job.Ticket, std::move(job.Path), std::nullopt};
        try {
            result.Error = m_write(result.Path, job.Text);
        } catch (const std::exception& error) {
            // Out of memory and the like: the write is lost as any failed one is, and the
            // operator is told so rather than the program ending here.
            result.Error = error.what();
        }

        lock.lock();
        m_latest = std::move(result);
        if (m_written) {
            // Outside the lock: the callback may hand work to another thread that calls Latest.
            lock.unlock();
            m_written();
            lock.lock();
        }
        // Only now, so that Wait also waits for the callback.
        m_writing = false;
        if (m_waiting.empty())
            m_idle.notify_all();
    }
}

} // namespace quorvane
