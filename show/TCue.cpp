// SPDX-License-Identifier: GPL-3.0-or-later

#include "TCue.hpp"

namespace quorvane {

// LoadNext and RunNext return their own names; None and any value outside the enum fall through to
// "None".
std::string_view CueEndActionName(CueEndAction action) {
    switch (action) {
    case CueEndAction::LoadNext:
        return "Load Next";
    case CueEndAction::RunNext:
        return "Run Next";
    case CueEndAction::None:
        break;
    }
    return "None";
}

std::string_view CounterModeCaption(CounterMode mode) {
    switch (mode) {
    case CounterMode::CountDownToZero:
        return "Count Down (T+ to Zero)";
    case CounterMode::CountUpToStart:
        return "Count Up (Zero to T+)";
    case CounterMode::CountDownToMin:
        return "Count Down (T+ to Tmin)";
    case CounterMode::CountUpToMax:
        return "Count Up (T- to Tmax)";
    // Any other mode, such as a clock mode, gets an empty view.
    default:
        return {};
    }
}

std::optional<TTimecode> ParseCueTimecode(std::string_view text) {
    // Read at 30 frames a second, so frames 0 to 29 parse, whatever the rate of the incoming
    // timecode.
    return ParseTimecode(text, kCueTimecodeRate);
}

bool CountsForItsDuration(const TCue& cue) {
    // Either a time of day or a timecode to count down to makes Duration unused.
    return !cue.EndsAt && !cue.EndsAtTimecode;
}

} // namespace quorvane
