// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShowDocument.hpp"

#include "EIniFileError.hpp"
#include "FileContent.hpp"
#include "ShowCsv.hpp"

#include <utility>
#include <variant>

namespace quorvane {

namespace {

// Returns the text after the last '/', or the whole path when there is none: "/shows/gala.csv"
// gives "gala.csv", and a path ending in '/' gives an empty name. It feeds the log's "Show Opened"
// detail and the report's ShowName.
std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

TShowDocument::TShowDocument(TTimerEngine& engine, IClock& clock, TShowRunner::TPoster poster,
                             IWallClock* wallClock)
    : m_runner(engine, clock, poster)
    , m_self(std::make_shared<TShowDocument*>(this)) {
    // Without a wall clock the document makes and owns a system clock. m_systemClock is declared
    // before m_logger, so it is destroyed after the logger that holds a reference to it.
    if (!wallClock) {
        m_systemClock = std::make_unique<TSystemWallClock>();
        wallClock = m_systemClock.get();
    }
    // The logger is made only after the runner exists and the clock is chosen. Its Changed is
    // passed on as the document's own.
    m_logger = std::make_unique<TShowLogger>(engine, m_runner, *wallClock, poster);
    m_logger->Changed.Watch([this] { Changed.Notify(); });
    // Called on the writer thread: the result is read again on the UI thread, where the newest
    // one wins, so a posted result that comes late or after Flush changes nothing.
    m_writer = std::make_unique<TShowFileWriter>([poster = std::move(poster), self = m_self] {
        // This runs on the writer thread. It captures a copy of m_self, not `this`, so the UI-side
        // check below sees null once the destructor has cleared the pointer, and a result that
        // arrives late does nothing.
        poster([self] {
            if (TShowDocument* document = *self)
                document->TakeWritten();
        });
    });
}

TShowDocument::~TShowDocument() {
    *m_self = nullptr;
    // "Program Ended" is logged while the logger still exists, and the logger ends before the
    // writer. m_self is already null at this point, so results the writer posts while it drains
    // its last writes are dropped.
    m_logger->Log(ShowLogEvent::ProgramEnded);
    m_logger.reset();
    // The edits made go to the file before the thread ends; no one is told any more.
    m_writer.reset();
}

// ---- the file ---------------------------------------------------------------------------------

std::optional<std::string> TShowDocument::Open(const std::string& path) {
    // The open show's edits first: they belong in its file, which may be the one read here.
    Flush();
    // Each failure below returns before MoveLog or Reset runs. The open show, its log and its undo
    // history are therefore untouched when reading fails.
    std::optional<std::string> text;
    try {
        text = ReadFileContent(path);
    } catch (const EIniFileError& error) {
        return "The show file \"" + path + "\" cannot be read: " + error.SystemErrorText();
    }
    // A path that is not there comes back as an empty optional rather than as an exception, so it
    // gets its own message.
    if (!text)
        return "The show file \"" + path + "\" does not exist.";
    ShowOrError read = ReadShowCsv(*text);
    if (const auto* error = std::get_if<TShowFileError>(&read))
        return "The show file \"" + path + "\" cannot be read. " + error->Message;
    // The old log is closed first, while the runner still holds the old show. The new log is
    // opened only after Reset has installed the new show and path.
    MoveLog({}, {});
    Reset(std::get<TShow>(std::move(read)), path);
    MoveLog(path, FileNameOf(path));
    return std::nullopt;
}

void TShowDocument::New() {
    // An empty path logs "Show Closed" to the old log and leaves the logger with no file. A new
    // show therefore records nothing until Save As gives it one.
    MoveLog({}, {});
    Reset({}, {});
    // This is set after Reset because Reset clears the save problem. Save does nothing while the
    // path is empty, so this message stays until SaveAs.
    m_saveProblem = "The new show has no file yet: save it with Save Show As.";
    Changed.Notify();
}

void TShowDocument::Close() {
    Flush();
    // Close does not go through Reset. The document is marked closed and the runner is given an
    // empty show, instead of being marked open.
    MoveLog({}, {});
    m_open = false;
    m_path.clear();
    m_saveProblem.clear();
    m_undo.clear();
    m_redo.clear();
    m_runner.SetShow({});
    Changed.Notify();
}

void TShowDocument::Reset(TShow show, std::string path) {
    m_open = true;
    m_path = std::move(path);
    // Every write asked for so far belonged to the previous file. Taking the current ticket makes
    // TakeWritten ignore those results. For example, with tickets 3 and 4 still out for the old
    // show, m_taken becomes 4 and both are discarded.
    m_taken = m_writer->Asked();
    m_saveProblem.clear();
    m_undo.clear();
    m_redo.clear();
    m_runner.SetShow(std::move(show));
    Changed.Notify();
}

std::optional<std::string> TShowDocument::SaveAs(const std::string& path) {
    // The old file gets the edits still on their way to it, and never after the new one is
    // written; the operator hears how Save As went at once, so it is written here.
    Flush();
    try {
        // This write runs on the calling thread, not the writer thread, so a failure can be
        // returned straight away. The show keeps its old path when that happens.
        ReplaceFileContent(path, WriteShowCsv(Show()));
    } catch (const EIniFileError& error) {
        return "The show cannot be saved as \"" + path + "\": " + error.SystemErrorText();
    }
    // Saving again to the same path keeps the same log. A new path logs "Show Closed" in the old
    // log and "Show Opened" with the detail "saved as" in the new one.
    if (path != m_path)
        MoveLog(path, "saved as");
    m_path = path;
    // Writes queued for the old path are done after Flush. Their results must not set a save
    // problem on the new file.
    m_taken = m_writer->Asked();
    m_saveProblem.clear();
    Changed.Notify();
    return std::nullopt;
}

void TShowDocument::Flush() {
    // The result is taken here directly. The call the writer posted later finds its ticket no
    // newer than m_taken and returns without doing anything.
    m_writer->Wait();
    TakeWritten();
}

void TShowDocument::Save() {
    // A new show that has no file yet is kept only in memory.
    if (m_path.empty())
        return;
    // The whole show each time, so the file is never half old, half new: the text takes about a
    // millisecond for a thousand cues here, the writing and its fsync go to the writer thread.
    m_writer->Write(m_path, WriteShowCsv(Show()));
}

void TShowDocument::TakeWritten() {
    TShowFileWriter::TResult result = m_writer->Latest();
    // Results come from the writer's latest state, so posted calls may arrive in any order or be
    // repeated. Only a ticket newer than the one already taken counts.
    if (result.Ticket <= m_taken)
        return;
    m_taken = result.Ticket;
    // m_taken still advances for a result that belongs to another path, so that result is not
    // looked at again.
    if (result.Path != m_path)
        return;
    std::string problem;
    if (result.Error)
        problem = "The show file \"" + m_path + "\" cannot be written (" + *result.Error +
                  "): the edits are kept only in memory. Save them with Save Show As.";
    // Notifying only when the text changes means repeated failures of the same kind, or repeated
    // successes, do not wake the UI each time.
    if (problem != m_saveProblem) {
        m_saveProblem = std::move(problem);
        Changed.Notify();
    }
}

// ---- edits ------------------------------------------------------------------------------------

std::optional<TShowDocument::TEdit> TShowDocument::Apply(const TEdit& edit) {
    // This is a reference into the runner's show. Everything needed for the inverse is read from
    // it before the runner changes that show.
    const TShow& show = Show();
    TEdit inverse;
    switch (edit.Type) {
    case TEdit::Kind::Insert:
        // The runner decides whether the insert index is valid. The inverse deletes the cue at
        // that same index.
        if (!m_runner.Insert(edit.Index, edit.Cue))
            return std::nullopt;
        inverse.Type = TEdit::Kind::Delete;
        inverse.Index = edit.Index;
        return inverse;
    case TEdit::Kind::Delete:
        if (edit.Index >= show.Count())
            return std::nullopt;
        inverse.Type = TEdit::Kind::Insert;
        inverse.Index = edit.Index;
        // The cue is copied before the delete, because afterwards `show` no longer holds it at
        // this index.
        inverse.Cue = show.Cues[edit.Index];
        m_runner.Delete(edit.Index);
        return inverse;
    case TEdit::Kind::Move:
        if (!m_runner.Move(edit.Index, edit.To))
            return std::nullopt;
        // The inverse swaps the two indices. A move from 2 to 5 is undone by a move from 5 to 2.
        inverse.Type = TEdit::Kind::Move;
        inverse.Index = edit.To;
        inverse.To = edit.Index;
        return inverse;
    case TEdit::Kind::Replace:
        // A Replace with an equal cue is rejected, so it never enters the undo history and never
        // causes a save.
        if (edit.Index >= show.Count() || show.Cues[edit.Index] == edit.Cue)
            return std::nullopt;
        inverse.Type = TEdit::Kind::Replace;
        inverse.Index = edit.Index;
        inverse.Cue = show.Cues[edit.Index];
        m_runner.Replace(edit.Index, edit.Cue);
        return inverse;
    }
    // This is reached only when Type holds a value outside the four listed kinds.
    return std::nullopt;
}

void TShowDocument::Record(TEdit inverse) {
    m_logger->ShowEdited();
    m_undo.push_back(std::move(inverse));
    // The history keeps at most kUndoDepth entries. The push that makes it 1001 drops the oldest
    // entry.
    if (m_undo.size() > kUndoDepth)
        m_undo.pop_front();
    // A new edit starts a new branch of history, so the edits that could be redone no longer
    // apply.
    m_redo.clear();
    Save();
    Changed.Notify();
}

std::size_t TShowDocument::Add(TCue cue) {
    // The count taken before inserting is the index of the new last cue. With 7 cues, the new cue
    // goes in at 7.
    const std::size_t index = Show().Count();
    Insert(index, std::move(cue));
    return index;
}

bool TShowDocument::Insert(std::size_t index, TCue cue) {
    auto inverse = Apply({TEdit::Kind::Insert, index, 0, std::move(cue)});
    if (!inverse)
        return false;
    Record(std::move(*inverse));
    return true;
}

bool TShowDocument::Duplicate(std::size_t index) {
    // This check comes first because Cues[index] is read to make the copy. The copy goes right
    // after the original.
    if (index >= Show().Count())
        return false;
    return Insert(index + 1, Show().Cues[index]);
}

bool TShowDocument::Delete(std::size_t index) {
    auto inverse = Apply({TEdit::Kind::Delete, index, 0, {}});
    if (!inverse)
        return false;
    Record(std::move(*inverse));
    return true;
}

bool TShowDocument::Move(std::size_t from, std::size_t to) {
    // Moving a cue onto its own place is refused, so it is neither recorded nor saved.
    if (from == to)
        return false;
    auto inverse = Apply({TEdit::Kind::Move, from, to, {}});
    if (!inverse)
        return false;
    Record(std::move(*inverse));
    return true;
}

bool TShowDocument::Replace(std::size_t index, TCue cue) {
    auto inverse = Apply({TEdit::Kind::Replace, index, 0, std::move(cue)});
    if (!inverse)
        return false;
    Record(std::move(*inverse));
    return true;
}

bool TShowDocument::Step(std::deque<TEdit>& from, std::deque<TEdit>& to) {
    if (from.empty())
        return false;
    // The entry is popped even when Apply fails, so a step that no longer fits the show is dropped
    // instead of blocking the history. Undoing an Insert at 3 applies a Delete at 3 and pushes an
    // Insert of that cue at 3 onto the other stack. Unlike Record, this leaves the other stack
    // intact.
    auto inverse = Apply(from.back());
    from.pop_back();
    m_logger->ShowEdited();
    if (inverse)
        to.push_back(std::move(*inverse));
    Save();
    Changed.Notify();
    return inverse.has_value();
}

bool TShowDocument::Undo() {
    return Step(m_undo, m_redo);
}

bool TShowDocument::Redo() {
    return Step(m_redo, m_undo);
}

} // namespace quorvane

namespace quorvane {

// ---- the show log -----------------------------------------------------------------------------

void TShowDocument::MoveLog(const std::string& path, const std::string& detail) {
    // When the log path stays the same (reopening the same file, or Save As to it), nothing is
    // logged.
    const std::string log = path.empty() ? std::string() : path + ".log.csv";
    if (log == m_logger->Path())
        return;
    m_logger->Log(ShowLogEvent::ShowClosed);
    m_logger->SetPath(log);
    if (log.empty())
        return;
    // std::exchange returns the old flag and sets it in one step. "Program Started" is written
    // once, just before the first "Show Opened".
    if (!std::exchange(m_programStartLogged, true))
        m_logger->Log(ShowLogEvent::ProgramStarted);
    m_logger->Log(ShowLogEvent::ShowOpened, detail);
}

std::string TShowDocument::LogPath() const {
    // This is derived from m_path, so it is empty for a new show.
    return m_path.empty() ? std::string() : m_path + ".log.csv";
}

const std::string& TShowDocument::LogProblem() const {
    return m_logger->Problem();
}

void TShowDocument::FlushLog() {
    m_logger->Wait();
}

TShowReport TShowDocument::Report(const std::optional<std::string>& day) const {
    TShowReport report;
    const std::string log = LogPath();
    if (!log.empty()) {
        // Events still queued are written first, so the report includes everything logged so far.
        m_logger->Wait();
        std::optional<std::string> text;
        try {
            text = ReadFileContent(log);
        } catch (const EIniFileError&) {
            // A log that cannot be read reports nothing, as one not yet written.
        }
        if (text)
            report = BuildShowReport(ReadShowLog(*text).Events, Show(), day);
    }
    // The requested day and the file name are set whatever the log held, even when the report is
    // otherwise empty.
    if (day)
        report.Day = *day;
    report.ShowName = FileNameOf(m_path);
    return report;
}

std::string TShowDocument::ClearLog() {
    // The logger is given the show's path and works out the file names beside it itself.
    return m_logger->Clear(m_path);
}

} // namespace quorvane
