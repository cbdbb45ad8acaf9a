// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ShowFileWriter.hpp"
#include "ShowLogger.hpp"
#include "ShowReport.hpp"
#include "ShowRunner.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace quorvane {

// The show the operator has open: its runner, the file it lives in, and the edits with their
// undo and redo. Every edit goes to the file at once, replaced whole, so that a kill at any
// moment leaves the old or the new file. The show's text is made on the UI thread and written
// by a thread of its own (TShowFileWriter), so that a slow disk never makes the timer's tick
// late; edits that come while a write is under way go to the file together after it. When the
// file cannot take an edit (read-only, the disk gone) the edits stay in memory and the document
// says so, once the write has failed, until a later write or Save As puts them somewhere.
//
// Make it after the engine and end it before the engine, as its runner. UI thread only, but the
// poster is also called from the writer thread to bring a write's result back: it must be safe
// to call from any thread (a queued call into the UI thread's event loop is), and the work it
// is given must run on the UI thread. Work that runs after the document is gone does nothing.
class TShowDocument {
public:
    // The show log takes its dates and times from `wallClock`, the system's clock when null.
    TShowDocument(TTimerEngine& engine, IClock& clock, TShowRunner::TPoster poster,
                  IWallClock* wallClock = nullptr);
    TShowDocument(const TShowDocument&) = delete;
    TShowDocument& operator=(const TShowDocument&) = delete;
    // Waits until the edits made are in the file, then ends the writer thread. The log ends with
    // "Program Ended": the document lives as long as the program.
    ~TShowDocument();

    TShowRunner& Runner() { return m_runner; }
    const TShowRunner& Runner() const { return m_runner; }
    const TShow& Show() const { return m_runner.Show(); }

    // Whether a show is open: after New or a successful Open, until Close.
    bool IsOpen() const { return m_open; }
    // The show file; empty for a new show that has not been saved yet.
    const std::string& Path() const { return m_path; }

    // Reads the show file and makes it the open show, nothing loaded. The edits of the show
    // that was open are in its file first. On failure the message (naming the file, and the
    // line for a damaged one) is returned and nothing else changes: the show that was open stays
    // open and no file is written.
    std::optional<std::string> Open(const std::string& path);
    // An empty show without a file: its edits are held until Save As.
    void New();
    // No show open any more; its edits are in its file first.
    void Close();
    // Writes the show to `path` before returning, after the edits still on their way to the old
    // file, and makes `path` its file. On failure the message is returned and the show keeps its
    // file.
    std::optional<std::string> SaveAs(const std::string& path);

    // Returns once every edit made so far is written to the file (or failed to be) and the
    // result is in SaveProblem.
    void Flush();

    // Empty while the file takes the edits; otherwise why it did not, for the operator.
    const std::string& SaveProblem() const { return m_saveProblem; }

    // Edits, as the runner's, each saved and undoable. False, and nothing changed, for an index
    // that names no cue (and for a Replace that changes nothing).
    std::size_t Add(TCue cue);
    bool Insert(std::size_t index, TCue cue);
    bool Duplicate(std::size_t index);
    bool Delete(std::size_t index);
    bool Move(std::size_t from, std::size_t to);
    bool Replace(std::size_t index, TCue cue);

    // The show log beside the show file, "<show file>.log.csv": what really happened while the
    // show was open (ShowLog.hpp). Empty while the show has no file (nothing is then recorded).
    // The document writes "Program Started" before the first show it opens, "Show Opened" and
    // "Show Closed" as shows come and go (Save As closes the old file's log and opens the new
    // one's), and "Program Ended" as it ends; the rest comes from the logger watching the timer.
    std::string LogPath() const;
    // Why the log cannot be written, for the operator; empty while it can. Told once: the timer
    // runs on without it.
    const std::string& LogProblem() const;
    // The report of the log's `day` ("YYYY-MM-DD"), or of its latest day.
    TShowReport Report(const std::optional<std::string>& day = std::nullopt) const;
    // Starts a new log: the old one is kept under a dated name beside it, never deleted. Returns
    // why it could not be, empty when it was.
    std::string ClearLog();
    // Returns once every event so far is in the log (or failed to be), with LogProblem up to date.
    void FlushLog();

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    bool Undo();
    bool Redo();

    // The file, the save state or the undo history changed; the show's own changes come through
    // the runner's Changed.
    TNotifier Changed;

    // Undo keeps this many edits; older ones are forgotten.
    static constexpr std::size_t kUndoDepth = 1000;

private:
    // One edit, held as the operation that brings the show to the other side of it.
    struct TEdit {
        enum class Kind { Insert, Delete, Move, Replace } Type = Kind::Replace;
        std::size_t Index = 0;
        // Move: where the cue goes.
        std::size_t To = 0;
        // Insert and Replace: the cue put there.
        TCue Cue;
    };

    // Applies the edit and returns the one that undoes it; none when the index names no cue.
    std::optional<TEdit> Apply(const TEdit& edit);
    void Record(TEdit inverse);
    bool Step(std::deque<TEdit>& from, std::deque<TEdit>& to);
    void Save();
    // Takes the writer's latest result into SaveProblem, unless it is older than what is there
    // or belongs to a file that is not the show's any more.
    void TakeWritten();
    void Reset(TShow show, std::string path);
    // Records "Show Closed" in the open show's log and follows `path` from now on.
    void MoveLog(const std::string& path, const std::string& detail);

    TShowRunner m_runner;
    bool m_open = false;
    std::string m_path;
    std::string m_saveProblem;
    std::deque<TEdit> m_undo;
    std::deque<TEdit> m_redo;
    // The writer's ticket whose result SaveProblem shows, or that came before the show's file
    // changed; results up to it are old news.
    std::uint64_t m_taken = 0;
    // The document as the writer's posted results reach it; null once it is gone.
    std::shared_ptr<TShowDocument*> m_self;
    std::unique_ptr<TShowFileWriter> m_writer;
    std::unique_ptr<IWallClock> m_systemClock;
    // Made after the runner it watches; ended before it.
    std::unique_ptr<TShowLogger> m_logger;
    bool m_programStartLogged = false;
};

} // namespace quorvane
