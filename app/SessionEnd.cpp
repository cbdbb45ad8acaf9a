// SPDX-License-Identifier: GPL-3.0-or-later

#include "SessionEnd.hpp"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cstdio>
#include <filesystem>

bool SaveAtSessionEnd(const std::string& path, quorvane::TTimerEngine& engine,
                      const quorvane::TWindowPlace& mainWindow, bool displayMaximised,
                      const quorvane::TRemoteSettings* remote, const quorvane::TShowSettings* show,
                      const quorvane::TMidiSettings* midi,
                      const quorvane::TTimecodeSettings* timecode) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // The result of mkpath is not checked here.
    QDir().mkpath(folder);
    // Only the file name of path is kept. For example, "/srv/show.ini" becomes
    // "<folder>/show.ini.recovered", so same-named settings files in different folders share one
    // recovery file.
    const std::string recoveryPath =
        (std::filesystem::path(QFile::encodeName(folder).toStdString()) /
         (std::filesystem::path(path).filename().string() + ".recovered"))
            .string();
    // An empty result means the settings file itself was written. Otherwise the result holds the
    // error and how the recovery save went.
    const auto recovered = quorvane::SaveSettingsFileOrRecover(
        path, recoveryPath, engine, mainWindow, displayMaximised, remote, show, midi, timecode);
    if (!recovered)
        return true;
    std::fprintf(stderr, "quorvane: the settings could not be saved: %s\n",
                 recovered->Error.c_str());
    // An empty RecoveryError means the recovery file was written.
    if (recovered->RecoveryError.empty())
        std::fprintf(stderr, "quorvane: the settings for \"%s\" were saved to \"%s\" instead\n",
                     path.c_str(), recovered->RecoveryPath.c_str());
    else
        std::fprintf(stderr, "quorvane: the settings for \"%s\" are lost: %s\n", path.c_str(),
                     recovered->RecoveryError.c_str());
    // This is false even when the recovery file holds the settings, since the file named by path
    // was not saved.
    return false;
}
