// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProgramSettings.hpp"

#include "TIniDocument.hpp"

using namespace quorvane;

TProgramSettings::TProgramSettings(TSettingsChoice choice)
    : m_choice(std::move(choice)) {}

TWindowPlace TProgramSettings::Load(TTimerEngine& engine) {
    // An empty path means no settings file was chosen: the defaults go into the engine and the
    // settings count as read, and it is the empty path alone that keeps SavesAtClose false.
    if (m_choice.Path.empty()) {
        m_loaded = true;
        return LoadDefaults(engine);
    }
    TWindowPlace place;
    // If LoadSettingsFile throws, m_loaded stays false, so SavesAtClose stays false and a file
    // that could not be read is not written over at close.
    LoadSettingsFile(m_choice.Path, engine, place, &m_remote, &m_show, &m_midi, &m_timecode);
    m_loaded = true;
    return place;
}

TWindowPlace TProgramSettings::LoadDefaults(TTimerEngine& engine) {
    // An empty document gives every setting its default.
    TWindowPlace place;
    LoadSettings(TIniDocument(), engine, place);
    return place;
}

void TProgramSettings::Save(TTimerEngine& engine, const TWindowPlace& mainWindow,
                            bool displayMaximised) {
    // Once set, the session save takes the place of the file writer; the remote, show, MIDI and
    // timecode sections are not handed to it.
    if (m_sessionSave) {
        m_sessionSave(m_choice.Path, engine, mainWindow, displayMaximised);
        return;
    }
    SaveSettingsFile(m_choice.Path, engine, mainWindow, displayMaximised, &m_remote, &m_show,
                     &m_midi, &m_timecode);
}
