// SPDX-License-Identifier: GPL-3.0-or-later

#include "SettingsFile.hpp"

#include "EIniFileError.hpp"
#include "FileContent.hpp"

#include <filesystem>
#include <unistd.h>

namespace quorvane {

namespace {

TIniDocument DocumentAt(const std::string& path) {
    const std::optional<std::string> content = ReadFileContent(path);
    return content ? TIniDocument::FromBytes(*content) : TIniDocument();
}

bool FolderWritable(const std::filesystem::path& folder) {
    const std::string name = folder.empty() ? std::string(".") : folder.string();
    std::error_code error;
    return std::filesystem::is_directory(name, error) && ::access(name.c_str(), W_OK) == 0;
}

// A file that holds the remote control's PIN is kept from other users of the machine.
FileReaders ReadersOf(const TIniDocument& document) {
    return LoadRemoteSettings(document).PIN.empty() ? FileReaders::AsBefore
                                                    : FileReaders::OwnerOnly;
}

// Where packages install programs. Root could write beside an executable there, and every user
// would then read root's settings; an installed program keeps each user's own instead.
bool UnderSystemPrefix(const std::filesystem::path& executable) {
    const std::string path = executable.lexically_normal().string();
    for (const char* prefix : {"/usr/", "/opt/"})
        if (path.starts_with(prefix))
            return true;
    return false;
}

// Whether a file named on the command line may be read and rewritten as settings: an empty
// file, or one with at least one line the reader takes as a section. Anything else (a text, a
// picture handed over by "Open With") would lose every line before its first section at the
// rewrite. A file that cannot be read is left to loading, which refuses it without writing.
bool MayHoldSettings(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return true;
    try {
        const std::optional<std::string> content = ReadFileContent(path);
        return !content || content->empty() ||
               !TIniDocument::FromBytes(*content).SectionNames().empty();
    } catch (const EIniFileError&) {
        return true;
    }
}

} // namespace

TSettingsChoice ChooseSettingsFile(const std::vector<std::string>& arguments,
                                   const std::string& executablePath,
                                   const std::string& userFolder) {
    std::filesystem::path beside(executablePath);
    beside.replace_extension(".ini");
    const std::string inUserFolder =
        (std::filesystem::path(userFolder) / beside.filename()).string();
    if (!arguments.empty()) {
        std::error_code error;
        const bool exists = std::filesystem::exists(arguments.front(), error);
        if (exists && !MayHoldSettings(arguments.front()))
            return {inUserFolder, SettingsSource::UserFolder, false, arguments.front()};
        return {arguments.front(), SettingsSource::Argument, !exists};
    }
    std::error_code error;
    if (!UnderSystemPrefix(beside) &&
        (std::filesystem::exists(beside, error) || FolderWritable(beside.parent_path())))
        return {beside.string(), SettingsSource::BesideExecutable, false};
    return {inUserFolder, SettingsSource::UserFolder, false};
}

void LoadSettingsFile(const std::string& path, TTimerEngine& engine, TWindowPlace& mainWindow,
                      TRemoteSettings* remote, TShowSettings* show, TMidiSettings* midi,
                      TTimecodeSettings* timecode) {
    const TIniDocument document = DocumentAt(path);
    LoadSettings(document, engine, mainWindow);
    if (remote)
        *remote = LoadRemoteSettings(document);
    if (show)
        *show = LoadShowSettings(document);
    if (midi)
        *midi = LoadMidiSettings(document);
    if (timecode)
        *timecode = LoadTimecodeSettings(document);
}

void SaveSettingsFile(const std::string& path, TTimerEngine& engine, const TWindowPlace& mainWindow,
                      bool displayMaximised, const TRemoteSettings* remote,
                      const TShowSettings* show, const TMidiSettings* midi,
                      const TTimecodeSettings* timecode) {
    TIniDocument document = DocumentAt(path);
    SaveSettings(document, engine, mainWindow, displayMaximised);
    if (remote)
        SaveRemoteSettings(document, *remote);
    if (show)
        SaveShowSettings(document, *show);
    if (midi)
        SaveMidiSettings(document, *midi);
    if (timecode)
        SaveTimecodeSettings(document, *timecode);
    ReplaceFileContent(path, document.SaveToBytes(), ReadersOf(document));
}

std::optional<TRecoveredSave> SaveSettingsFileOrRecover(
    const std::string& path, const std::string& recoveryPath, TTimerEngine& engine,
    const TWindowPlace& mainWindow, bool displayMaximised, const TRemoteSettings* remote,
    const TShowSettings* show, const TMidiSettings* midi, const TTimecodeSettings* timecode) {
    std::optional<std::string> failure;
    TIniDocument document;
    try {
        document = DocumentAt(path);
    } catch (const EIniFileError& error) {
        failure = error.what();
    }
    SaveSettings(document, engine, mainWindow, displayMaximised);
    if (remote)
        SaveRemoteSettings(document, *remote);
    if (show)
        SaveShowSettings(document, *show);
    if (midi)
        SaveMidiSettings(document, *midi);
    if (timecode)
        SaveTimecodeSettings(document, *timecode);
    const std::string content = document.SaveToBytes();
    const FileReaders readers = ReadersOf(document);
    if (!failure) {
        try {
            ReplaceFileContent(path, content, readers);
            return std::nullopt;
        } catch (const EIniFileError& error) {
            failure = error.what();
        }
    }
    TRecoveredSave recovered{*failure, recoveryPath, {}};
    try {
        ReplaceFileContent(recoveryPath, content, readers);
    } catch (const EIniFileError& error) {
        recovered.RecoveryError = error.what();
    }
    return recovered;
}

} // namespace quorvane
