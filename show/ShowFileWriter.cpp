// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShowFileWriter.hpp"

#include "EIniFileError.hpp"
#include "FileContent.hpp"

#include <exception>
#include <utility>

namespace quorvane {

TShowFileWriter::TShowFileWriter(std::function<void()> written)
    : m_written(std::move(written))
    , m_thread([this] { Run(); }) {}

TShowFileWriter::~TShowFileWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

std::uint64_t TShowFileWriter::Write(std::string path, std::string content) {
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(m_mutex);
        ticket = ++m_asked;
        // Only the newest content of a file matters; an older one still waiting would be
        // overwritten at once, so it is not written at all. Another file's content waiting behind
        // it keeps its place, so that files are written in the order they were asked for.
        if (!m_waiting.empty() && m_waiting.back().Path == path) {
            m_waiting.back().Ticket = ticket;
            m_waiting.back().Content = std::move(content);
        } else {
            m_waiting.push_back({ticket, std::move(path), std::move(content)});
        }
    }
    m_wake.notify_one();
    return ticket;
}

void TShowFileWriter::Wait() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_waiting.empty() && !m_writing; });
}

TShowFileWriter::TResult TShowFileWriter::Latest() const {
    std::lock_guard lock(m_mutex);
    return m_latest;
}

std::uint64_t TShowFileWriter::Asked() const {
    std::lock_guard lock(m_mutex);
    return m_asked;
}

void TShowFileWriter::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_waiting.empty(); });
        // Stopping still writes what waits: the last edits belong in the file.
        if (m_waiting.empty())
            return;
        TJob job = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_writing = true;
        lock.unlock();

        TResult result{job.Ticket, std::move(job.Path), std::nullopt};
        try {
            ReplaceFileContent(result.Path, job.Content);
        } catch (const EIniFileError& error) {
            result.Error = error.SystemErrorText();
        } catch (const std::exception& error) {
            // Out of memory and the like: the file keeps its old content, and the operator is
            // told as for any other failed write rather than the program ending here.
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
