// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Timecode.hpp"

#include <cstdint>
#include <functional>

namespace quorvane {

// What a timecode source (LTC from audio, MIDI timecode) tells the program: the timecode at the
// moment of the event. Sources deliver events on the UI thread, in the order they read them.
struct TTimecodeEvent {
    TTimecode Time;
    // A frame of running timecode: the value is the time now and moves on. False for a locate
    // (MIDI's full-frame message): the value stands where it was put until frames follow.
    bool Running = true;
    // When the source had the frame complete, on std::chrono::steady_clock, in nanoseconds since
    // its epoch; what the latency from the frame to the display's count is measured from.
    std::int64_t ReadAt = 0;

    bool operator==(const TTimecodeEvent&) const = default;
};

using TTimecodeSink = std::function<void(const TTimecodeEvent&)>;

} // namespace quorvane
