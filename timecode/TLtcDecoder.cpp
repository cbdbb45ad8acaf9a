// SPDX-License-Identifier: GPL-3.0-or-later

#include "TLtcDecoder.hpp"

#include <ltc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

namespace quorvane {

namespace {

// libltc keeps decoded frames in a queue until they are read; they are read after every block.
constexpr int kQueueLength = 32;
// libltc decodes 8-bit unsigned samples; blocks are converted through a buffer of this size on
// the stack.
constexpr std::size_t kChunk = 1024;
// Frames further apart than this many frame lengths belong to different runs of timecode.
constexpr std::int64_t kRunGapFrames = 4;
// The slowest frame read as running timecode, in frames a second: half of 24. A frame that took
// longer had its last bit stretched over a stop, until the signal came back.
constexpr int kSlowestFramesPerSecond = 12;

ltcsnd_sample_t ToUnsigned8(float sample) {
    if (!(sample == sample)) {
        return 128;
    }
    const float clipped = std::clamp(sample, -1.0F, 1.0F);
    return static_cast<ltcsnd_sample_t>(std::lround(128.0F + clipped * 127.0F));
}

ltcsnd_sample_t ToUnsigned8(std::int16_t sample) {
    return static_cast<ltcsnd_sample_t>((static_cast<int>(sample) + 32768) >> 8);
}

// The rate whose frame length lies nearest to the measured one; the boundaries sit between the
// rates so that a video played a few per cent fast or slow still reads right.
TimecodeRate RateFromLength(double framesPerSecond) {
    if (framesPerSecond < 24.5) {
        return TimecodeRate::Fps24;
    }
    if (framesPerSecond < 27.5) {
        return TimecodeRate::Fps25;
    }
    return TimecodeRate::Fps30;
}

} // namespace

TLtcDecoder::TLtcDecoder(int sampleRate, TTimecodeSink sink)
    : m_sampleRate(sampleRate)
    , m_sink(std::move(sink)) {
    // The samples per frame only seed libltc's tracking of the bit length; 25 lies between the
    // rates.
    m_decoder = ltc_decoder_create(std::max(1, sampleRate / 25), kQueueLength);
    if (m_decoder == nullptr) {
        throw std::bad_alloc();
    }
}

TLtcDecoder::~TLtcDecoder() {
    ltc_decoder_free(m_decoder);
}

void TLtcDecoder::Reset() {
    ltc_decoder_free(m_decoder);
    m_decoder = ltc_decoder_create(std::max(1, m_sampleRate / 25), kQueueLength);
    if (m_decoder == nullptr) {
        throw std::bad_alloc();
    }
    m_highestLabel = -1;
    m_lastFrameEnd = -1;
}

void TLtcDecoder::Write(std::span<const float> samples, std::int64_t position,
                        std::int64_t endedAt) {
    WriteSamples(samples, position, endedAt);
}

void TLtcDecoder::Write(std::span<const std::int16_t> samples, std::int64_t position,
                        std::int64_t endedAt) {
    WriteSamples(samples, position, endedAt);
}

template <typename TSample>
void TLtcDecoder::WriteSamples(std::span<const TSample> samples, std::int64_t position,
                               std::int64_t endedAt) {
    std::array<ltcsnd_sample_t, kChunk> converted;
    const std::int64_t blockEnd = position + static_cast<std::int64_t>(samples.size());
    for (std::size_t done = 0; done < samples.size();) {
        const std::size_t count = std::min(kChunk, samples.size() - done);
        for (std::size_t i = 0; i < count; ++i) {
            converted[i] = ToUnsigned8(samples[done + i]);
        }
        ltc_decoder_write(m_decoder, converted.data(), count,
                          position + static_cast<std::int64_t>(done));
        done += count;
        // Read as we go so that the queue never overflows, whatever the block size.
        ReadFrames(blockEnd, endedAt);
    }
}

void TLtcDecoder::ReadFrames(std::int64_t blockEnd, std::int64_t endedAt) {
    LTCFrameExt frame;
    while (ltc_decoder_read(m_decoder, &frame) != 0) {
        if (frame.reverse != 0) {
            continue;
        }
        const std::int64_t length = frame.off_end - frame.off_start + 1;
        if (length <= 0) {
            continue;
        }
        // The last frame before a stop ends with the first edge after it: by then it is old,
        // and it does not belong to the run that comes back.
        if (length > m_sampleRate / kSlowestFramesPerSecond) {
            continue;
        }
        if (m_lastFrameEnd < 0 || frame.off_start - m_lastFrameEnd > kRunGapFrames * length) {
            m_highestLabel = -1;
        }
        m_lastFrameEnd = frame.off_end;

        const LTCFrame& bits = frame.ltc;
        const int label = bits.frame_tens * 10 + bits.frame_units;
        TimecodeRate rate = TimecodeRate::Fps2997Drop;
        if (bits.dfbit == 0) {
            rate = RateFromLength(static_cast<double>(m_sampleRate) / static_cast<double>(length));
            if (label < 30) {
                m_highestLabel = std::max(m_highestLabel, label);
            }
            if (m_highestLabel >= 25) {
                rate = TimecodeRate::Fps30;
            } else if (m_highestLabel == 24 && rate == TimecodeRate::Fps24) {
                rate = TimecodeRate::Fps25;
            }
        }
        const TTimecode value{bits.hours_tens * 10 + bits.hours_units,
                              bits.mins_tens * 10 + bits.mins_units,
                              bits.secs_tens * 10 + bits.secs_units, label, rate};
        if (!IsValid(value)) {
            continue;
        }
        // The frame ended at off_end; the block's last sample was read at `endedAt`.
        const std::int64_t samplesSince = std::max<std::int64_t>(0, blockEnd - 1 - frame.off_end);
        const std::int64_t readAt = endedAt - samplesSince * 1'000'000'000 / m_sampleRate;
        m_sink(TTimecodeEvent{AddFrames(value, 1), true, readAt});
    }
}

} // namespace quorvane
