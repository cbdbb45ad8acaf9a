// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Controls.hpp"
#include "EngineInterfaces.hpp"

namespace quorvane {

// The Play and Stop commands of the two sound cues. Each acts only while enabled, which the
// engine relies on: Play on a playing cue does nothing, so a re-applied expiry never starts the
// end sound twice. Play on a file that does not exist does nothing; an error from the cue passes
// out of Play before the commands switch, so the cue stays idle. UI thread only.
class TSoundCueCommands {
public:
    TSoundCueCommands(const TControls& controls, ISoundCues& sound);

    TCommand actTimingSoundPlay{"Play"}, actTimingSoundStop{"Stop", {}, false},
        actEndSoundPlay{"Play"}, actEndSoundStop{"Stop", {}, false};

    // A cue that played to its end without looping is idle again.
    void TimingSoundEnded();
    void EndSoundEnded();

private:
    const TControls& m_controls;
    ISoundCues& m_sound;
};

} // namespace quorvane
