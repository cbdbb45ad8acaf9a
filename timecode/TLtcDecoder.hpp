// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TimecodeEvent.hpp"

#include <cstdint>
#include <span>

struct LTCDecoder;

namespace quorvane {

// Linear timecode read from mono audio through libltc. Each frame read whole becomes an event
// whose time is the frame's own value plus one frame: the frame has passed by the time its last
// bit is in, so the timecode now is the next label.
//
// The rate is not written in the signal. Drop-frame says so in its flag bit (29.97); otherwise
// the frame's length in samples tells 24, 25 and 30 apart, and a frame label above 24 or 23
// rules out the lower rates for as long as the signal runs on without a gap. Frames read
// backwards (a video shuttled in reverse) are left out, as are labels that do not exist at the
// rate, so a scrub or noise never turns into a wrong count.
//
// Not thread-safe: one thread writes and receives the events, synchronously inside Write.
class TLtcDecoder {
public:
    TLtcDecoder(int sampleRate, TTimecodeSink sink);
    ~TLtcDecoder();
    TLtcDecoder(const TLtcDecoder&) = delete;
    TLtcDecoder& operator=(const TLtcDecoder&) = delete;

    // `position` is the index of the block's first sample in the stream (it may jump forward
    // when samples were lost); `endedAt` is when the block's last sample was read, on
    // std::chrono::steady_clock in nanoseconds, from which each frame's ReadAt is reckoned back.
    // Samples outside -1..1 are clipped, and NaN counts as silence.
    void Write(std::span<const float> samples, std::int64_t position, std::int64_t endedAt);
    void Write(std::span<const std::int16_t> samples, std::int64_t position, std::int64_t endedAt);

    // Forgets a half-read frame and what the signal said about its rate.
    void Reset();

private:
    template <typename TSample>
    void WriteSamples(std::span<const TSample> samples, std::int64_t position,
                      std::int64_t endedAt);
    void ReadFrames(std::int64_t blockEnd, std::int64_t endedAt);

    int m_sampleRate;
    TTimecodeSink m_sink;
    LTCDecoder* m_decoder = nullptr;
    // The highest frame label of the current run of frames, and where that run's last frame
    // ended; a gap of more than a few frames starts a new run.
    int m_highestLabel = -1;
    std::int64_t m_lastFrameEnd = -1;
};

} // namespace quorvane
