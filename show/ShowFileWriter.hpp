// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace quorvane {

// Writes show files on a thread of its own, so that the fsync of a save (milliseconds, far more
// on a busy disk) never holds up the UI thread and the timer's tick with it.
//
// Each file is replaced whole (ReplaceFileContent), one write at a time. Content handed over
// while a write is under way waits; newer content for the same file replaces the waiting one, so
// a burst of edits costs one write after the running one, with the last state. Writes of
// different files keep the order they were asked in.
//
// After each write `written` is called on the writer thread; Latest() then tells how it went.
// Write, Wait and the destructor are for one thread (the UI thread).
class TShowFileWriter {
public:
    // How the last finished write went. Ticket counts the writes asked for, from 1.
    struct TResult {
        std::uint64_t Ticket = 0;
        std::string Path;
        // The system's words for why the file could not be written; none when it was.
        std::optional<std::string> Error;
    };

    explicit TShowFileWriter(std::function<void()> written = {});
    TShowFileWriter(const TShowFileWriter&) = delete;
    TShowFileWriter& operator=(const TShowFileWriter&) = delete;
    // Writes what is still waiting, then ends the thread.
    ~TShowFileWriter();

    // Puts `content` at `path` soon; returns the write's ticket.
    std::uint64_t Write(std::string path, std::string content);
    // Returns once every write asked for so far is done, on disk or failed, and its `written`
    // has returned.
    void Wait();
    TResult Latest() const;
    // The ticket of the last write asked for; 0 before the first.
    std::uint64_t Asked() const;

private:
    struct TJob {
        std::uint64_t Ticket = 0;
        std::string Path;
        std::string Content;
    };

    void Run();

    std::function<void()> m_written;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<TJob> m_waiting;
    bool m_writing = false;
    bool m_stop = false;
    std::uint64_t m_asked = 0;
    TResult m_latest;
    // Last, so that it starts after everything it uses is made.
    std::thread m_thread;
};

} // namespace quorvane
