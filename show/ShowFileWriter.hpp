// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "WriterThread.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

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
    using TResult = TWriterThread::TResult;

    explicit TShowFileWriter(std::function<void()> written = {});

    // Puts `content` at `path` soon; returns the write's ticket.
    std::uint64_t Write(std::string path, std::string content) {
        return m_thread.Put(std::move(path), std::move(content));
    }
    // Returns once every write asked for so far is done, on disk or failed, and its `written`
    // has returned.
    void Wait() { m_thread.Wait(); }
    TResult Latest() const { return m_thread.Latest(); }
    // The ticket of the last write asked for; 0 before the first.
    std::uint64_t Asked() const { return m_thread.Asked(); }

private:
    // Its destructor writes what is still waiting, then ends the thread.
    TWriterThread m_thread;
};

} // namespace quorvane
