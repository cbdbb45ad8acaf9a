// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ShowRunner.hpp"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace quorvane {

// The show the operator has open: its runner, the file it lives in, and the edits with their
// undo and redo. Every edit goes to the file at once, replaced whole, so that a kill at any
// moment leaves the old or the new file. When the file cannot take an edit (read-only, the disk
// gone) the edits stay in memory and the document says so until Save As puts them somewhere.
//
// Make it after the engine and end it before the engine, as its runner. UI thread only.
class TShowDocument {
public:
    TShowDocument(TTimerEngine& engine, IClock& clock, TShowRunner::TPoster poster);
    TShowDocument(const TShowDocument&) = delete;
    TShowDocument& operator=(const TShowDocument&) = delete;

    TShowRunner& Runner() { return m_runner; }
    const TShowRunner& Runner() const { return m_runner; }
    const TShow& Show() const { return m_runner.Show(); }

    // Whether a show is open: after New or a successful Open, until Close.
    bool IsOpen() const { return m_open; }
    // The show file; empty for a new show that has not been saved yet.
    const std::string& Path() const { return m_path; }

    // Reads the show file and makes it the open show, nothing loaded. On failure the message
    // (naming the file, and the line for a damaged one) is returned and nothing changes: the
    // show that was open stays open and no file is written.
    std::optional<std::string> Open(const std::string& path);
    // An empty show without a file: its edits are held until Save As.
    void New();
    // No show open any more.
    void Close();
    // Writes the show to `path` and makes that its file. On failure the message is returned and
    // the show keeps its file.
    std::optional<std::string> SaveAs(const std::string& path);

    // Empty while the file holds every edit; otherwise why it does not, for the operator.
    const std::string& SaveProblem() const { return m_saveProblem; }

    // Edits, as the runner's, each saved and undoable. False, and nothing changed, for an index
    // that names no cue (and for a Replace that changes nothing).
    std::size_t Add(TCue cue);
    bool Insert(std::size_t index, TCue cue);
    bool Duplicate(std::size_t index);
    bool Delete(std::size_t index);
    bool Move(std::size_t from, std::size_t to);
    bool Replace(std::size_t index, TCue cue);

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
    void Reset(TShow show, std::string path);

    TShowRunner m_runner;
    bool m_open = false;
    std::string m_path;
    std::string m_saveProblem;
    std::deque<TEdit> m_undo;
    std::deque<TEdit> m_redo;
};

} // namespace quorvane
