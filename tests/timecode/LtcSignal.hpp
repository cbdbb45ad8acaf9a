// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Timecode.hpp"

#include <ltc.h>

#include <cstring>
#include <vector>

namespace quorvane {

// LTC audio as a video's timecode track carries it, made with libltc's encoder, and the values
// of its frames in order.
struct TLtcSignal {
    std::vector<float> Samples;
    std::vector<TTimecode> Values;
    // The sample just after each frame's last, in step with Values.
    std::vector<std::int64_t> FrameEnds;

    // `frames` frames from `start` at `gain` (1 is libltc's level, -3 dBFS); `speed` below 1
    // plays them slower than their rate.
    void AppendLtc(const TTimecode& start, int frames, int sampleRate, float gain = 1.0F,
                   double speed = 1.0) {
        double fps = NominalFramesPerSecond(start.Rate);
        LTC_TV_STANDARD standard = LTC_TV_525_60;
        if (start.Rate == TimecodeRate::Fps25) {
            standard = LTC_TV_625_50;
        } else if (start.Rate == TimecodeRate::Fps24) {
            standard = LTC_TV_FILM_24;
        } else if (start.Rate == TimecodeRate::Fps2997Drop) {
            fps = 30000.0 / 1001.0;
        }
        LTCEncoder* encoder = ltc_encoder_create(sampleRate / speed, fps, standard, 0);
        StartAt(encoder, start);
        TTimecode value = start;
        for (int i = 0; i < frames; ++i) {
            ltc_encoder_encode_frame(encoder);
            ltcsnd_sample_t* buffer = nullptr;
            const int count = ltc_encoder_get_bufferptr(encoder, &buffer, 1);
            for (int k = 0; k < count; ++k) {
                Samples.push_back(gain * (static_cast<float>(buffer[k]) - 128.0F) / 127.0F);
            }
            Values.push_back(value);
            FrameEnds.push_back(static_cast<std::int64_t>(Samples.size()));
            ltc_encoder_inc_timecode(encoder);
            value = AddFrames(value, 1);
        }
        ltc_encoder_free(encoder);
    }

    // The encoder's first frame is `start`.
    static void StartAt(LTCEncoder* encoder, const TTimecode& start) {
        SMPTETimecode code{};
        std::strcpy(code.timezone, "+0000");
        code.hours = static_cast<unsigned char>(start.Hours);
        code.mins = static_cast<unsigned char>(start.Minutes);
        code.secs = static_cast<unsigned char>(start.Seconds);
        code.frame = static_cast<unsigned char>(start.Frames);
        ltc_encoder_set_timecode(encoder, &code);
    }

    // The same frames as AppendLtc, played backwards from `start` down.
    void AppendReversedLtc(const TTimecode& start, int frames, int sampleRate) {
        LTCEncoder* encoder = ltc_encoder_create(sampleRate, 25, LTC_TV_625_50, 0);
        StartAt(encoder, start);
        for (int i = 0; i < frames; ++i) {
            ltc_encoder_encode_reversed_frame(encoder);
            ltcsnd_sample_t* buffer = nullptr;
            const int count = ltc_encoder_get_bufferptr(encoder, &buffer, 1);
            for (int k = 0; k < count; ++k) {
                Samples.push_back((static_cast<float>(buffer[k]) - 128.0F) / 127.0F);
            }
            ltc_encoder_dec_timecode(encoder);
        }
        ltc_encoder_free(encoder);
    }

    void AppendSilence(int samples) { Samples.insert(Samples.end(), samples, 0.0F); }
};

} // namespace quorvane
