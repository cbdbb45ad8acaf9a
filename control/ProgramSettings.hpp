// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RemoteSettings.hpp"
#include "SettingsBinding.hpp"
#include "SettingsFile.hpp"

#include <functional>
#include <string>

namespace quorvane {
class TTimerEngine;
}

// The control window's settings file: which file it is, whether it was read, and the remote
// control's, the show's, MIDI's and the timecode's sections, which only the window keeps. A
// file that could not be read is never overwritten. UI thread only.
class TProgramSettings {
public:
    // Takes the place of the save when a session ends (a signal) and cannot wait for the
    // operator to answer a box.
    using TSessionSave = std::function<void(const std::string& path, quorvane::TTimerEngine&,
                                            const quorvane::TWindowPlace&, bool displayMaximised)>;

    explicit TProgramSettings(quorvane::TSettingsChoice choice);

    const quorvane::TSettingsChoice& Choice() const { return m_choice; }
    bool Loaded() const { return m_loaded; }
    quorvane::TRemoteSettings& Remote() { return m_remote; }
    const quorvane::TRemoteSettings& Remote() const { return m_remote; }
    quorvane::TShowSettings& Show() { return m_show; }
    const quorvane::TShowSettings& Show() const { return m_show; }
    quorvane::TMidiSettings& Midi() { return m_midi; }
    const quorvane::TMidiSettings& Midi() const { return m_midi; }
    quorvane::TTimecodeSettings& Timecode() { return m_timecode; }
    const quorvane::TTimecodeSettings& Timecode() const { return m_timecode; }

    // Reads the file (the defaults without one) into the engine and returns where the control
    // window was. Throws as the file's reader does; nothing is then marked as read.
    quorvane::TWindowPlace Load(quorvane::TTimerEngine& engine);
    // Every setting at its default, as after a file that could not be read.
    static quorvane::TWindowPlace LoadDefaults(quorvane::TTimerEngine& engine);

    // Whether a close writes anything: not without a file, nor over one that was not read.
    bool SavesAtClose() const { return m_loaded && !m_choice.Path.empty(); }
    // Saves, through the session's save once one is set. Throws as the file's writer does.
    void Save(quorvane::TTimerEngine& engine, const quorvane::TWindowPlace& mainWindow,
              bool displayMaximised);
    void SetSessionSave(TSessionSave save) { m_sessionSave = std::move(save); }
    bool AtSessionEnd() const { return static_cast<bool>(m_sessionSave); }

private:
    const quorvane::TSettingsChoice m_choice;
    bool m_loaded = false;
    quorvane::TRemoteSettings m_remote;
    quorvane::TShowSettings m_show;
    quorvane::TMidiSettings m_midi;
    quorvane::TTimecodeSettings m_timecode;
    TSessionSave m_sessionSave;
};
