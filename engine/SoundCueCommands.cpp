// SPDX-License-Identifier: GPL-3.0-or-later

#include "SoundCueCommands.hpp"

namespace quorvane {

TSoundCueCommands::TSoundCueCommands(const TControls& controls, ISoundCues& sound)
    : m_controls(controls)
    , m_sound(sound) {
    actTimingSoundPlay.OnExecute = [this] {
        const std::string path = m_controls.edSoundTiming.Text();
        // The path is read when Play runs; a missing file returns with both commands unchanged.
        if (!m_sound.FileExists(path))
            return;
        m_sound.PlayTiming(path);
        // The commands switch only after PlayTiming returns, so an exception leaves Play enabled
        // and Stop disabled.
        actTimingSoundPlay.SetEnabled(false);
        actTimingSoundStop.SetEnabled(true);
    };
    actTimingSoundStop.OnExecute = [this] {
        m_sound.StopTiming();
        // A manual stop shares TimingSoundEnded, so stopping and playing to the end leave the same
        // state.
        TimingSoundEnded();
    };
    actEndSoundPlay.OnExecute = [this] {
        const std::string path = m_controls.edSoundAtEnd.Text();
        if (!m_sound.FileExists(path))
            return;
        // The Loop box is read at each play, so changing it affects only the next start.
        m_sound.PlayEnd(path, m_controls.edSoundAtEndLoop.Checked());
        actEndSoundPlay.SetEnabled(false);
        actEndSoundStop.SetEnabled(true);
    };
    actEndSoundStop.OnExecute = [this] {
        // The end cue switches its commands inline, to the same state EndSoundEnded gives.
        m_sound.StopEnd();
        actEndSoundPlay.SetEnabled(true);
        actEndSoundStop.SetEnabled(false);
    };
}

void TSoundCueCommands::TimingSoundEnded() {
    actTimingSoundStop.SetEnabled(false);
    actTimingSoundPlay.SetEnabled(true);
}

void TSoundCueCommands::EndSoundEnded() {
    actEndSoundStop.SetEnabled(false);
    actEndSoundPlay.SetEnabled(true);
}

} // namespace quorvane
