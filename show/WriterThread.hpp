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

// Writes files on a thread of its own, one write at a time, so that the fsync behind a write
// (milliseconds, far more on a busy disk) never holds up the thread that asked for it, the UI
// thread and the timer's tick with it. What a write does is the owner's `write`, given the file's
// path and the text; how writes waiting behind a running one are joined is the owner's
// WriteMerge. Writes run in the order they were asked for.
//
// After each write `written` is called on the writer thread; Latest() then tells how it went.
// Put, Wait and the destructor are for one thread (the UI thread); Latest and Asked may be called
// from any, `written` included.
class TWriterThread {
public:
    // How the last finished write went. Ticket counts the writes asked for, from 1; 0 before the
    // first has finished.
    struct TResult {
        std::uint64_t Ticket = 0;
        std::string Path;
        // The system's words for why the file could not be written; none when it was.
        std::optional<std::string> Error;
    };

    enum class WriteMerge {
        // Every write runs: each one adds to what the file holds.
        KeepEvery,
        // A write of the same file as the last one waiting takes that one's place: the file is
        // replaced whole, so only its newest text matters.
        NewestOfAFile,
    };

    // Writes `text` at `path`; returns the system's words when it could not, none when it did.
    using TWrite =
        std::function<std::optional<std::string>(const std::string& path, const std::string& text)>;

    TWriterThread(TWrite write, WriteMerge merge, std::function<void()> written);
    TWriterThread(const TWriterThread&) = delete;
    TWriterThread& operator=(const TWriterThread&) = delete;
    // Writes what is still waiting, then ends the thread.
    ~TWriterThread();

    // Hands `text` for `path` over and returns at once with the write's ticket.
    std::uint64_t Put(std::string path, std::string text);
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
        std::string Text;
    };

    void Run();

    const TWrite m_write;
    const WriteMerge m_merge;
    const std::function<void()> m_written;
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
