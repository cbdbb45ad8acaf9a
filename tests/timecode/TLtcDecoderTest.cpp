// SPDX-License-Identifier: GPL-3.0-or-later

#include "TLtcDecoder.hpp"

#include "LtcSignal.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace quorvane {
namespace {

using R = TimecodeRate;

constexpr int kRate = 48000;
constexpr std::size_t kBlock = 256;

// Feeds the samples in blocks as a capture would, each block read the moment its last sample
// is in: a frame's ReadAt is then the time of its last sample.
std::vector<TTimecodeEvent> Decode(const std::vector<float>& samples) {
    std::vector<TTimecodeEvent> events;
    TLtcDecoder decoder(kRate, [&](const TTimecodeEvent& event) { events.push_back(event); });
    for (std::size_t first = 0; first < samples.size(); first += kBlock) {
        const std::size_t count = std::min(kBlock, samples.size() - first);
        const auto end = static_cast<std::int64_t>(first + count);
        decoder.Write(std::span(samples).subspan(first, count), static_cast<std::int64_t>(first),
                      (end - 1) * 1'000'000'000 / kRate);
    }
    return events;
}

// The frames of a run of LTC between silences, in order, each as the time at its end and read
// within a millisecond of that end. Two are missing by the nature of the signal: the first,
// whose first edge rises out of silence where libltc starts out waiting for a fall, and the
// last, whose last bit ends only with the next frame's first edge.
void ExpectEveryFrame(const std::vector<TTimecodeEvent>& events, const TLtcSignal& signal) {
    ASSERT_EQ(events.size() + 2, signal.Values.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        const std::size_t frame = i + 1;
        SCOPED_TRACE("frame " + std::to_string(frame) + " " + TimecodeText(signal.Values[frame]));
        EXPECT_EQ(events[i].Time, AddFrames(signal.Values[frame], 1));
        EXPECT_EQ(events[i].Time.Rate, signal.Values[frame].Rate);
        EXPECT_TRUE(events[i].Running);
        const std::int64_t endsAt = signal.FrameEnds[frame] * 1'000'000'000 / kRate;
        EXPECT_NEAR(static_cast<double>(events[i].ReadAt), static_cast<double>(endsAt), 1e6);
    }
}

struct TRateCase {
    const char* Name;
    TTimecode Start;
};

// Each run crosses a minute, where drop-frame skips its labels 00 and 01.
const TRateCase kRateCases[] = {
    {"24", {10, 0, 58, 0, R::Fps24}},
    {"25", {1, 0, 58, 0, R::Fps25}},
    {"29.97 drop-frame", {0, 1, 58, 0, R::Fps2997Drop}},
    {"30", {23, 59, 58, 0, R::Fps30}},
};

TEST(LtcDecoderTest, EveryFrameAtEveryRateAtFullAndAtTwentyDecibelsDown) {
    for (const TRateCase& c : kRateCases) {
        for (const float gain : {1.0F, 0.1F}) {
            SCOPED_TRACE(std::string(c.Name) + " at gain " + std::to_string(gain));
            TLtcSignal signal;
            signal.AppendSilence(kRate / 10);
            signal.AppendLtc(c.Start, 4 * NominalFramesPerSecond(c.Start.Rate), kRate, gain);
            signal.AppendSilence(kRate / 10);
            ExpectEveryFrame(Decode(signal.Samples), signal);
        }
    }
}

TEST(LtcDecoderTest, SixteenBitSamplesDecodeAlike) {
    TLtcSignal signal;
    signal.AppendSilence(kRate / 10);
    signal.AppendLtc({1, 0, 0, 0, R::Fps25}, 50, kRate);
    signal.AppendSilence(kRate / 10);
    std::vector<std::int16_t> samples;
    for (const float sample : signal.Samples) {
        samples.push_back(static_cast<std::int16_t>(sample * 32767.0F));
    }
    std::vector<TTimecodeEvent> events;
    TLtcDecoder decoder(kRate, [&](const TTimecodeEvent& event) { events.push_back(event); });
    decoder.Write(std::span<const std::int16_t>(samples), 0, 0);
    ASSERT_EQ(events.size() + 2, signal.Values.size());
    EXPECT_EQ(events.back().Time, signal.Values.back());
}

TEST(LtcDecoderTest, AJumpBackIsReportedWithTheFirstFrameAfterIt) {
    TLtcSignal signal;
    signal.AppendSilence(kRate / 10);
    signal.AppendLtc({1, 0, 10, 0, R::Fps25}, 50, kRate);
    const std::int64_t cut = static_cast<std::int64_t>(signal.Samples.size());
    signal.AppendLtc({0, 59, 0, 0, R::Fps25}, 50, kRate);
    signal.AppendSilence(kRate / 10);
    const auto events = Decode(signal.Samples);
    ExpectEveryFrame(events, signal);
    ASSERT_EQ(events.size(), 98U);
    EXPECT_EQ(events[48].Time, (TTimecode{1, 0, 12, 0, R::Fps25}));
    EXPECT_EQ(events[49].Time, (TTimecode{0, 59, 0, 1, R::Fps25}));
    EXPECT_LE(events[49].ReadAt, (cut + kRate / 25) * 1'000'000'000 / kRate + 1'000'000);
}

TEST(LtcDecoderTest, AStopLeavesNoFrames) {
    TLtcSignal signal;
    signal.AppendSilence(kRate / 10);
    signal.AppendLtc({1, 0, 0, 0, R::Fps30}, 30, kRate);
    signal.AppendSilence(2 * kRate);
    ExpectEveryFrame(Decode(signal.Samples), signal);
}

// The last frame before a stop ends only with the first edge after it: when the video rolls
// again, that frame is a second and more old and its place is taken by what rolls now. Read as
// timecode, it would run the count from where the video stopped, for a frame.
TEST(LtcDecoderTest, TheLastFrameBeforeAStopIsNotReadWhenTheSignalComesBack) {
    TLtcSignal signal;
    signal.AppendSilence(kRate / 10);
    signal.AppendLtc({1, 0, 0, 0, R::Fps25}, 50, kRate);
    const std::int64_t stopped = static_cast<std::int64_t>(signal.Samples.size());
    signal.AppendSilence(3 * kRate / 2);
    signal.AppendLtc({1, 0, 3, 0, R::Fps25}, 50, kRate);
    signal.AppendSilence(kRate / 10);
    const auto events = Decode(signal.Samples);
    const std::int64_t stoppedAt = stopped * 1'000'000'000 / kRate;
    std::size_t after = 0;
    for (const TTimecodeEvent& event : events) {
        SCOPED_TRACE(TimecodeText(event.Time));
        if (event.ReadAt <= stoppedAt + 1'000'000)
            continue;
        ++after;
        EXPECT_GT(FrameNumber(event.Time), FrameNumber({1, 0, 3, 0, R::Fps25}))
            << "not of the new roll";
    }
    EXPECT_GE(after, 48U);
}

// A slow video: 30 frames a second played at 85 % have the length of 25.5. The labels above 24
// say 30 from the first of them on.
TEST(LtcDecoderTest, LabelsAboveTheRateOfTheLengthSettleIt) {
    TLtcSignal signal;
    signal.AppendSilence(kRate / 10);
    signal.AppendLtc({1, 0, 0, 0, R::Fps30}, 60, kRate, 1.0F, 0.85);
    signal.AppendSilence(kRate / 10);
    const auto events = Decode(signal.Samples);
    ASSERT_EQ(events.size(), 58U);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const TTimecode& value = signal.Values[i + 1];
        SCOPED_TRACE(TimecodeText(value));
        if (value.Seconds == 0 && value.Frames < 25) {
            EXPECT_EQ(events[i].Time.Rate, R::Fps25);
        } else {
            EXPECT_EQ(events[i].Time, AddFrames(value, 1));
        }
    }
}

TEST(LtcDecoderTest, NoiseBackwardsAndNearSilenceGiveNoFalseFrames) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5F, 0.5F);
    TLtcSignal noisy;
    for (int i = 0; i < 3 * kRate; ++i) {
        noisy.Samples.push_back(noise(random));
    }
    TLtcSignal reversed;
    reversed.AppendReversedLtc({1, 0, 10, 0, R::Fps25}, 75, kRate);
    // A few hundredths of a per cent of full scale: below the 8 bits libltc decodes.
    TLtcSignal faint;
    faint.AppendLtc({1, 0, 0, 0, R::Fps25}, 75, kRate, 0.001F);
    for (const auto& [name, samples] :
         {std::pair{"noise", noisy.Samples}, std::pair{"reversed", reversed.Samples},
          std::pair{"faint", faint.Samples}}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Decode(samples).empty());
    }
}

TEST(LtcDecoderTest, ClippedAndNotANumberSamplesAreSafe) {
    TLtcSignal signal;
    signal.AppendSilence(kRate / 10);
    signal.AppendLtc({1, 0, 0, 0, R::Fps25}, 50, kRate, 8.0F);
    signal.AppendSilence(kRate / 10);
    signal.Samples[kRate / 10 + 10000] = std::numeric_limits<float>::quiet_NaN();
    signal.Samples[kRate / 10 + 10001] = -std::numeric_limits<float>::infinity();
    const auto events = Decode(signal.Samples);
    ASSERT_GE(events.size(), 45U);
    EXPECT_EQ(events.back().Time, signal.Values.back());
}

} // namespace
} // namespace quorvane
