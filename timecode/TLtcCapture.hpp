// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TimecodeEvent.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvane {

// Runs a function on the UI thread, later; what the program's event loop offers.
using TUiPoster = std::function<void(std::function<void()>)>;
using TErrorSink = std::function<void(const std::string&)>;

// The names of SDL's capture devices, for the operator to choose from; the default device is
// the empty name and not in the list.
std::vector<std::string> LtcCaptureDeviceNames();

// Linear timecode read from one channel of an audio input.
//
// Threads: SDL's audio thread copies the channel's samples into a ring of fixed blocks (no
// allocation, no lock) and wakes a worker thread, which decodes them. The worker keeps only the
// newest event and posts a delivery to the UI thread when none is outstanding, so a UI that
// falls behind gets the newest timecode, never a backlog. The sinks run on the UI thread, and
// nothing runs there after Stop or destruction. Start, Stop and destruction on the UI thread.
class TLtcCapture {
public:
    TLtcCapture(TUiPoster poster, TTimecodeSink onTimecode, TErrorSink onError);
    ~TLtcCapture();
    TLtcCapture(const TLtcCapture&) = delete;
    TLtcCapture& operator=(const TLtcCapture&) = delete;

    // Opens `device` (empty: the default input) and reads LTC from its `channel`, counted from
    // 1. Returns the reason when it cannot, and then nothing is open. A running capture is
    // stopped first.
    std::string Start(const std::string& device, int channel);
    // Closes the device and joins the worker; nothing is delivered after it returns.
    void Stop();
    bool Running() const;

    // Frames decoded since Start, also those whose delivery was folded into a newer one; any
    // thread.
    std::uint64_t FramesDecoded() const;
    // Blocks of samples lost because the worker fell a whole ring behind; any thread.
    std::uint64_t BlocksDropped() const;

private:
    class TSession;

    TUiPoster m_poster;
    TTimecodeSink m_onTimecode;
    TErrorSink m_onError;
    std::unique_ptr<TSession> m_session;
};

} // namespace quorvane
