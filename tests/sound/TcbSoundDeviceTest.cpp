// SPDX-License-Identifier: GPL-3.0-or-later

#include "TcbSoundDevice.hpp"
#include "EDirectXError.hpp"
#include "TNullAudioOutput.hpp"
#include "TcbStreamBuffer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

using namespace quorvane;

namespace {

// Block align is bytes per frame, channels * bits / 8: two channels of 16 bits give 4, and at
// 44100 Hz that makes 176400 bytes per second.
TWaveFormat Pcm(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits) {
    TWaveFormat f;
    f.wFormatTag = kWaveFormatPcm;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

// A device on the null output, started, in the given format.
struct Rig {
    // `output` is declared before `device`, so it is constructed first and is ready when `device`
    // takes it. The device receives the obtained format before Start, and the destructor closes
    // the output before either member is destroyed.
    explicit Rig(TAudioSpec spec)
        : output(spec)
        , device(output) {
        TAudioSpec obtained;
        EXPECT_EQ(output.Open("", &spec, obtained, device), kDSOk);
        device.SetFormat(obtained);
        output.Start();
    }
    ~Rig() { output.Close(); }

    // Output samples as -1..1, interleaved in the device's channels.
    std::vector<float> Pump(std::uint32_t frames) {
        // The byte count is frames * channels * bytes per sample. Eight-bit output is unsigned
        // around 128, while anything else is read as signed 16-bit and divided by 32768.
        const TAudioSpec spec = output.Spec();
        const std::uint32_t bytesPerSample = spec.BitsPerSample / 8;
        std::vector<std::uint8_t> raw(frames * spec.Channels * bytesPerSample);
        output.Pump(raw.data(), static_cast<std::uint32_t>(raw.size()));
        std::vector<float> samples(frames * spec.Channels);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (bytesPerSample == 1) {
                // The subtraction happens in int, so a raw 0 gives -1.0 instead of wrapping.
                samples[i] = (raw[i] - 128) / 128.0f;
            } else {
                std::int16_t v;
                // memcpy reads the sample at any alignment in host byte order.
                std::memcpy(&v, &raw[2 * i], 2);
                samples[i] = v / 32768.0f;
            }
        }
        return samples;
    }

    TNullAudioOutput output;
    TcbSoundDevice device;
};

// Fills a whole ring with a sine of `hertz`, amplitude 0.5, left and right in phase.
void FillSine(TcbStreamBuffer& buffer, double hertz) {
    // The whole ring is locked from offset 0, and exactly one part covering all of it is expected.
    // Frames are bytes / block align. The peaks come to about ±64 around 128 for 8 bits and ±16384
    // for 16 bits.
    const TWaveFormat& f = buffer.Format();
    void* part = nullptr;
    std::uint32_t bytes = 0;
    ASSERT_EQ(buffer.Lock(0, buffer.Size(), part, bytes), kDSOk);
    ASSERT_EQ(bytes, buffer.Size());
    auto* p = static_cast<std::uint8_t*>(part);
    const std::uint32_t frames = bytes / f.nBlockAlign;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double v = 0.5 * std::sin(2 * std::numbers::pi * hertz * i / f.nSamplesPerSec);
        for (int c = 0; c < f.nChannels; ++c) {
            if (f.wBitsPerSample == 8) {
                *p++ = static_cast<std::uint8_t>(std::lrint(v * 127) + 128);
            } else {
                const auto s = static_cast<std::int16_t>(std::lrint(v * 32767));
                std::memcpy(p, &s, 2);
                p += 2;
            }
        }
    }
    ASSERT_EQ(buffer.Unlock(part, bytes), kDSOk);
    // As the refill thread does after a first fill: the rest of a converted ring.
    buffer.ConvertPending();
}

struct Measure {
    double rms;
    double hertz;
};

// One channel of interleaved output, skipping the first `skip` frames.
Measure MeasureChannel(const std::vector<float>& samples, int channels, int channel,
                       std::uint32_t rate, std::size_t skip = 0) {
    // The loop starts at skip * channels + channel and steps by the channel count, counting rises
    // from below zero to zero or above. Frequency is crossings * rate / n: 441 Hz over 66150
    // frames at 44100 gives about 661 crossings, which yields 441. With n at zero the division is
    // by zero, so `skip` must leave frames to read.
    double sum = 0;
    int crossings = 0;
    std::size_t n = 0;
    float previous = 0;
    for (std::size_t i = skip * channels + channel; i < samples.size(); i += channels, ++n) {
        const float v = samples[i];
        sum += v * v;
        // The n > 0 test keeps the starting `previous` of 0 from ever counting as a crossing.
        if (n > 0 && previous < 0 && v >= 0) {
            ++crossings;
        }
        previous = v;
    }
    return {std::sqrt(sum / n), crossings * static_cast<double>(rate) / n};
}

// Every ring holds one second. A sine of amplitude 0.5 has an RMS of about 0.354, expected on the
// first two channels, which a mono ring feeds alike. Channels past two must be exactly zero, and
// the 0.01 tolerance absorbs 8-bit rounding.
TEST(TcbSoundDevice, ConvertsRateWidthAndChannelsWhileMixing) {
    struct Case {
        const char* name;
        TWaveFormat ring;
        TAudioSpec device;
    };
    const Case cases[] = {
        {"16-bit stereo at the device's own format", Pcm(44100, 2, 16), {44100, 2, 16}},
        {"8-bit mono 22050 Hz to 16-bit stereo 44100 Hz", Pcm(22050, 1, 8), {44100, 2, 16}},
        {"16-bit stereo 48000 Hz to 8-bit mono 22050 Hz", Pcm(48000, 2, 16), {22050, 1, 8}},
        {"16-bit mono 11025 Hz to 16-bit stereo 48000 Hz", Pcm(11025, 1, 16), {48000, 2, 16}},
        {"stereo to a 6-channel device, the rest silent", Pcm(44100, 2, 16), {44100, 6, 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.device);
        std::unique_ptr<TcbStreamBuffer> buffer;
        ASSERT_EQ(rig.device.CreateSoundBuffer(c.ring, c.ring.nAvgBytesPerSec, buffer), kDSOk);
        FillSine(*buffer, 441.0);
        ASSERT_EQ(buffer->Play(true), kDSOk);
        // 1.5 s: the ring of 1 s plays around once and a half.
        const auto out = rig.Pump(c.device.Frequency * 3 / 2);
        for (int ch = 0; ch < c.device.Channels; ++ch) {
            const Measure m = MeasureChannel(out, c.device.Channels, ch, c.device.Frequency);
            if (ch < 2) {
                EXPECT_NEAR(m.rms, 0.5 / std::sqrt(2.0), 0.01) << "channel " << ch;
                EXPECT_NEAR(m.hertz, 441.0, 2.0) << "channel " << ch;
            } else {
                EXPECT_EQ(m.rms, 0.0) << "channel " << ch;
            }
        }
    }
}

// 4000 bytes are 1000 frames of 16-bit stereo. The 2000 samples step by 37, and a copy of the ring
// is taken before Unlock. Pumping 8000 bytes plays the ring twice, and each half must match it
// byte for byte.
TEST(TcbSoundDevice, RingInTheDeviceFormatPassesThroughUnchanged) {
    Rig rig({44100, 2, 16});
    std::unique_ptr<TcbStreamBuffer> buffer;
    ASSERT_EQ(rig.device.CreateSoundBuffer(Pcm(44100, 2, 16), 4000, buffer), kDSOk);
    void* part = nullptr;
    std::uint32_t bytes = 0;
    ASSERT_EQ(buffer->Lock(0, 4000, part, bytes), kDSOk);
    for (std::uint32_t i = 0; i < 2000; ++i) {
        const auto s = static_cast<std::int16_t>(i * 37 - 32768);
        std::memcpy(static_cast<std::uint8_t*>(part) + 2 * i, &s, 2);
    }
    std::vector<std::uint8_t> ring(static_cast<std::uint8_t*>(part),
                                   static_cast<std::uint8_t*>(part) + 4000);
    buffer->Unlock(part, bytes);
    buffer->Play(true);
    std::vector<std::uint8_t> out(8000);
    rig.output.Pump(out.data(), 8000);
    EXPECT_TRUE(std::equal(ring.begin(), ring.end(), out.begin()));
    EXPECT_TRUE(std::equal(ring.begin(), ring.end(), out.begin() + 4000)) << "the ring wraps";
}

// Gain is 10^(hundredths / 2000): -600 gives 0.501 and -2000 gives 0.1, while -10000 is silent.
// Positive pan attenuates the left and negative pan the right. Volume and pan add, so -600 with a
// pan of 600 puts the left at -1200, or 0.251.
TEST(TcbSoundDevice, VolumeAndPanAttenuateInHundredthsOfADecibel) {
    struct Case {
        const char* name;
        std::int32_t volume, pan;
        double left, right; // gains
    };
    const Case cases[] = {
        {"full volume, centre", 0, 0, 1.0, 1.0},
        {"-6 dB", -600, 0, 0.501, 0.501},
        {"-20 dB", -2000, 0, 0.1, 0.1},
        {"the minimum is silence", -10000, 0, 0.0, 0.0},
        {"pan right silences the left", 0, 10000, 0.0, 1.0},
        {"pan -20 dB to the left", 0, -2000, 1.0, 0.1},
        {"volume and pan add up", -600, 600, 0.251, 0.501},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig({44100, 2, 16});
        std::unique_ptr<TcbStreamBuffer> buffer;
        ASSERT_EQ(rig.device.CreateSoundBuffer(Pcm(44100, 2, 16), 176400, buffer), kDSOk);
        FillSine(*buffer, 441.0);
        ASSERT_EQ(buffer->SetVolume(c.volume), kDSOk);
        ASSERT_EQ(buffer->SetPan(c.pan), kDSOk);
        buffer->Play(true);
        // 22050 frames are half of the one-second ring, so the measurement never wraps.
        const auto out = rig.Pump(22050);
        const double full = 0.5 / std::sqrt(2.0);
        EXPECT_NEAR(MeasureChannel(out, 2, 0, 44100).rms / full, c.left, 0.005);
        EXPECT_NEAR(MeasureChannel(out, 2, 1, 44100).rms / full, c.right, 0.005);
    }
}

// The ring is refused for 24 bits, for six channels and for the float tag. A size of 6002 fails
// because it is not a multiple of the block align of 4. After all of these failures `buffer` stays
// null.
TEST(TcbSoundDevice, RefusesWhatItCannotPlay) {
    Rig rig({44100, 2, 16});
    std::unique_ptr<TcbStreamBuffer> buffer;
    EXPECT_EQ(rig.device.CreateSoundBuffer(Pcm(44100, 2, 24), 6000, buffer), kDSErrBadFormat);
    EXPECT_EQ(rig.device.CreateSoundBuffer(Pcm(44100, 6, 16), 6000, buffer), kDSErrBadFormat);
    TWaveFormat floating = Pcm(44100, 2, 16);
    floating.wFormatTag = kWaveFormatIeeeFloat;
    EXPECT_EQ(rig.device.CreateSoundBuffer(floating, 6000, buffer), kDSErrBadFormat);
    EXPECT_EQ(rig.device.CreateSoundBuffer(Pcm(44100, 2, 16), 6002, buffer), kDSErrInvalidParam)
        << "not whole frames";
    EXPECT_EQ(buffer, nullptr);

    ASSERT_EQ(rig.device.CreateSoundBuffer(Pcm(44100, 2, 16), 6000, buffer), kDSOk);
    // Volume runs from -10000 to 0 and pan up to 10000. A rejected SetVolume leaves the volume at
    // 0, and the position must lie below the ring size of 6000.
    const std::int32_t bad[] = {1, -10001};
    for (std::int32_t v : bad) {
        EXPECT_EQ(buffer->SetVolume(v), kDSErrInvalidParam) << v;
    }
    EXPECT_EQ(buffer->SetPan(10001), kDSErrInvalidParam);
    EXPECT_EQ(buffer->Volume(), 0);
    EXPECT_EQ(buffer->SetCurrentPosition(6000), kDSErrInvalidParam);
}

TEST(TcbSoundDevice, CursorMovesOnlyWhilePlayingAndRewinds) {
    Rig rig({44100, 2, 16});
    std::unique_ptr<TcbStreamBuffer> buffer;
    // 22050 Hz mono 8-bit: one device frame is half a ring frame.
    ASSERT_EQ(rig.device.CreateSoundBuffer(Pcm(22050, 1, 8), 22050, buffer), kDSOk);
    // Starting at 1 shows up a GetCurrentPosition that fails to write the cursor.
    std::uint32_t cursor = 1;
    rig.Pump(2000);
    buffer->GetCurrentPosition(cursor);
    EXPECT_EQ(cursor, 0u) << "not started";

    buffer->Play(true);
    rig.Pump(2000);
    buffer->GetCurrentPosition(cursor);
    // Here 2000 device frames at 44100 are 1000 ring frames at 22050, and at one byte per frame
    // the cursor stands at byte 1000.
    EXPECT_EQ(cursor, 1000u);

    buffer->Stop();
    rig.Pump(2000);
    buffer->GetCurrentPosition(cursor);
    EXPECT_EQ(cursor, 1000u);

    buffer->SetCurrentPosition(0);
    buffer->GetCurrentPosition(cursor);
    EXPECT_EQ(cursor, 0u);

    buffer->Play(true);
    // One second plus 2000 frames goes once round the 22050-byte ring and lands again on 1000.
    rig.Pump(44100 + 2000);
    buffer->GetCurrentPosition(cursor);
    EXPECT_EQ(cursor, 1000u) << "round the ring once";
}

// After the output is removed, Lock and Play both report kDSErrBufferLost and the buffer reads as
// lost.
TEST(TcbSoundDevice, RemovedDeviceMarksItsBuffersLost) {
    Rig rig({44100, 2, 16});
    std::unique_ptr<TcbStreamBuffer> buffer;
    ASSERT_EQ(rig.device.CreateSoundBuffer(Pcm(44100, 2, 16), 6000, buffer), kDSOk);
    ASSERT_EQ(buffer->Play(true), kDSOk);
    rig.output.Remove();
    void* part = nullptr;
    std::uint32_t bytes = 0;
    EXPECT_EQ(buffer->Lock(0, 400, part, bytes), kDSErrBufferLost);
    EXPECT_EQ(buffer->Play(true), kDSErrBufferLost);
    EXPECT_TRUE(buffer->Lost());
}

// A new ring plays as silence, which is 128 for 8 bits and 0 for 16 bits. Every width conversion
// must map it to exactly zero, hence ASSERT_EQ rather than a tolerance.
TEST(TcbSoundDevice, SilentRingGivesSilenceInEveryWidth) {
    struct Case {
        const char* name;
        TWaveFormat ring;
        TAudioSpec device;
    };
    const Case cases[] = {
        {"8-bit ring to an 8-bit device", Pcm(22050, 1, 8), {22050, 1, 8}},
        {"8-bit ring to a 16-bit device", Pcm(22050, 2, 8), {44100, 2, 16}},
        {"16-bit ring to an 8-bit device", Pcm(44100, 2, 16), {44100, 2, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.device);
        std::unique_ptr<TcbStreamBuffer> buffer;
        ASSERT_EQ(rig.device.CreateSoundBuffer(c.ring, c.ring.nAvgBytesPerSec, buffer), kDSOk);
        buffer->Play(true);
        for (float v : rig.Pump(4000)) {
            ASSERT_EQ(v, 0.0f);
        }
    }
}

// Each listed code, even the positive 1, throws EDirectXError carrying its message and the code
// unchanged, and a code not in the table gives "Unrecognized Error". Only 0 passes without
// throwing.
TEST(DSErrorText, MessagesAndCodes) {
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0x88780078, "No sound driver is available for use."},
        {0x88780096, "The buffer memory has been lost and must be restored."},
        {0x8007000E, "The DirectSound subsystem could not allocate sufficient memory to complete "
                     "the caller\xC2\xB4s request."},
        {0x88781161, "The object requested was not found (numerically equal to DMUS_E_NOT_FOUND)."},
        {0x80004001, "The function called is not supported at this time."},
        {0x00000001, "Unrecognized Error"},
    };
    for (const auto& [code, message] : cases) {
        try {
            DXCheck(static_cast<std::int32_t>(code));
            ADD_FAILURE() << "no error for " << code;
        } catch (const EDirectXError& e) {
            EXPECT_STREQ(e.what(), message);
            EXPECT_EQ(static_cast<std::uint32_t>(e.ErrorCode), code);
        }
    }
    EXPECT_NO_THROW(DXCheck(0));
}

} // namespace
