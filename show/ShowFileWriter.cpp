// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShowFileWriter.hpp"

#include "EIniFileError.hpp"
#include "FileContent.hpp"

#include <optional>
#include <utility>

namespace quorvane {

namespace {

// This turns a thrown file error into returned text and gives nullopt on success. The file keeps
// its old content when the replace fails.
std::optional<std::string> ReplaceShowFile(const std::string& path, const std::string& content) {
    try {
        ReplaceFileContent(path, content);
    } catch (const EIniFileError& error) {
        // The file keeps its old content.
        return error.SystemErrorText();
    }
    return std::nullopt;
}

} // namespace

// NewestOfAFile lets waiting content for a file be replaced by newer content for that same file.
TShowFileWriter::TShowFileWriter(std::function<void()> written)
    : m_thread(ReplaceShowFile, TWriterThread::WriteMerge::NewestOfAFile, std::move(written)) {}

} // namespace quorvane
