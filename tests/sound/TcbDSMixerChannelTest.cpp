// SPDX-License-Identifier: GPL-3.0-or-later

#include "TcbDSMixerChannel.hpp"
#include "EAssertionFailed.hpp"
#include "TNullAudioOutput.hpp"
#include "TPositionTimes.hpp"
#include "TcbAudioFileReader.hpp"
#include "TcbDSMixer.hpp"

#include "SoundFixtures.hpp"
#include "TestPoster.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace quorvane;
using namespace std::chrono_literals;

namespace {

// A mixer on the null output at 44100 Hz, 16-bit stereo, which the test pumps by hand, so that
// the ring passes to the output unchanged and the cursor moves exactly as far as pumped.
class ChannelTest : public ::testing::Test {
protected:
    // Keeps a raw pointer to the null output before handing ownership to the mixer, so the tests
    // can still pump it, remove it and count its opens. OnEnd checks that it reports this channel
    // and runs on the thread that built the fixture. uiThread is the last member, but it is
    // initialised before this body runs.
    ChannelTest() {
        auto made = std::make_unique<TNullAudioOutput>();
        output = made.get();
        mixer = std::make_unique<TcbDSMixer>(loop.Poster(), std::move(made));
        channel = &mixer->CreateChannel();
        channel->OnEnd = [this](TcbDSMixerChannel& c) {
            EXPECT_EQ(&c, channel);
            // Handlers posted through loop.Poster() run in the test's own thread, so this fails
            // only if the end is raised straight from a refill cycle.
            EXPECT_EQ(std::this_thread::get_id(), uiThread) << "OnEnd off the UI thread";
            ++ends;
        };
    }

    // Output frames as the left channel's 16-bit samples.
    std::vector<std::int16_t> Pump(std::uint32_t frames) {
        // Each output frame is 4 bytes: left then right, 16 bits each. Only the left sample is
        // kept. memcpy takes its two bytes whatever the buffer's alignment, so frame i's value
        // comes from bytes 4i and 4i+1.
        std::vector<std::uint8_t> raw(frames * 4);
        output->Pump(raw.data(), static_cast<std::uint32_t>(raw.size()));
        std::vector<std::int16_t> left(frames);
        for (std::uint32_t i = 0; i < frames; ++i) {
            std::memcpy(&left[i], &raw[4 * i], 2);
        }
        return left;
    }

    // 44100 Hz stereo 16-bit; every sample's value is 1 + its frame number modulo 30000, so
    // that output tells which frame of the file it came from and silence (0) stands out.
    std::string Ramp(const std::string& name, std::int32_t frames) {
        // Shifting by 16 puts the value in the top half of the 32-bit sample, which a 16-bit file
        // keeps exactly. For example, frame 39690 is stored as 1 + 9690 = 9691, and frame 30000
        // wraps to 1.
        std::vector<std::int32_t> samples;
        for (std::int32_t f = 0; f < frames; ++f) {
            samples.push_back((1 + f % 30000) << 16);
            samples.push_back((1 + f % 30000) << 16);
        }
        const std::string path = dir.File(name);
        fixtures::WriteInts(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, samples);
        return path;
    }

    // Waits for something a refill cycle does, allowing for a late cycle on a busy machine.
    template <class Done> bool WaitUntil(Done done, std::chrono::milliseconds limit = 2000ms) {
        loop.RunFor(limit + fixtures::Lateness(), done);
        return done();
    }

    fixtures::TTempDir dir;
    TTestEventLoop loop;
    TNullAudioOutput* output = nullptr;
    std::unique_ptr<TcbDSMixer> mixer;
    TcbDSMixerChannel* channel = nullptr;
    int ends = 0;
    std::thread::id uiThread = std::this_thread::get_id();
};

// Expected bytes are 4 s of the file's own format. At 44100 Hz, 2 channels and 2 bytes that is 4 *
// 44100 * 4 = 705600, at 22050 Hz 8-bit mono 88200, and at 8000 Hz 16-bit mono 64000. Each
// threshold is 40% of its ring, e.g. 705600 * 4 / 10 = 282240. Every case reuses one path, and
// each OpenFile replaces the file before.
TEST_F(ChannelTest, RingHoldsFourSecondsAndArmsTheEndAtFortyPercent) {
    struct Case {
        const char* name;
        int format, channels, rate;
        std::uint32_t bytes, threshold;
    };
    const Case cases[] = {
        {"16-bit stereo 44100 Hz", SF_FORMAT_PCM_16, 2, 44100, 705600, 282240},
        {"8-bit mono 22050 Hz", SF_FORMAT_PCM_U8, 1, 22050, 88200, 35280},
        {"16-bit mono 8000 Hz", SF_FORMAT_PCM_16, 1, 8000, 64000, 25600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("ring.wav");
        fixtures::WriteTone(path, 0.5, SF_FORMAT_WAV | c.format, c.channels, c.rate);
        channel->OpenFile(path);
        channel->Prime();
        EXPECT_EQ(channel->BufferLength(), 4000u);
        EXPECT_EQ(channel->BufferBytes(), c.bytes);
        EXPECT_EQ(channel->EndThreshold(), c.threshold);
        EXPECT_EQ(channel->DurationMs(), 500u);
        EXPECT_EQ(channel->SampleRate(), static_cast<std::uint32_t>(c.rate));
        EXPECT_EQ(channel->Channels(), c.channels);
    }
}

TEST_F(ChannelTest, RefusedFilesLeaveNoFileBehind) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> write;
        // The reader's own errors are caught as EAudioReadError ahead of the general runtime_error
        // handler, so only the channel's own refusals reach the exact-text check.
        const char* message; // nullptr: the reader's own error
    };
    const Case cases[] = {
        {"6 channels",
         [](const std::string& p) {
             fixtures::WriteTone(p, 0.2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6);
         },
         "Invalid number of channels."},
        {"24-bit",
         [](const std::string& p) {
             fixtures::WriteTone(p, 0.2, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
         },
         "Invalid number of bits per sample."},
        {"float",
         [](const std::string& p) { fixtures::WriteTone(p, 0.2, SF_FORMAT_WAV | SF_FORMAT_FLOAT); },
         "Invalid number of bits per sample."},
        {"no frames", [](const std::string& p) { fixtures::WriteTone(p, 0.0); },
         "Audio file is empty."},
        {"empty file", [](const std::string& p) { fixtures::WriteText(p, ""); }, nullptr},
        {"text named .wav",
         [](const std::string& p) { fixtures::WriteText(p, "RIFF? no, just words\n"); }, nullptr},
        {"header cut short",
         [](const std::string& p) {
             fixtures::WriteTone(p, 0.2);
             fixtures::Truncate(p, 30);
         },
         nullptr},
    };
    // Before each refused open a good file is playing, so the case shows that a failed OpenFile
    // also stops and forgets the previous file.
    const std::string good = Ramp("good.wav", 4410);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        channel->OpenFile(good);
        channel->Play();
        const std::string path = dir.File("refused.wav");
        c.write(path);
        try {
            channel->OpenFile(path);
            ADD_FAILURE() << "accepted";
        } catch (const EAudioReadError& e) {
            EXPECT_EQ(c.message, nullptr) << e.what();
            EXPECT_FALSE(std::string(e.what()).empty());
        } catch (const std::runtime_error& e) {
            ASSERT_NE(c.message, nullptr) << e.what();
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_FALSE(channel->Playing()) << "the old file stopped";
        EXPECT_EQ(channel->FileName(), "");
        EXPECT_EQ(channel->DurationMs(), 0u);
        // With no file left, Play must refuse with this exact message and not start anything.
        try {
            channel->Play();
            ADD_FAILURE() << "played";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "No file opened");
        }
    }
}

// Every setting is changed from its default first, so each check after the second OpenFile shows a
// reset.
TEST_F(ChannelTest, OpenFileStopsTheSoundAndResetsTheSettings) {
    const std::string path = Ramp("a.wav", 44100);
    channel->OpenFile(path);
    channel->SetLoop(true);
    channel->SetVolume(-600);
    channel->SetPan(300);
    channel->SetPlayStartMs(100);
    channel->SetPlayEndMs(500);
    channel->Play();
    EXPECT_TRUE(channel->Playing());

    channel->OpenFile(path);
    EXPECT_FALSE(channel->Playing());
    EXPECT_FALSE(channel->Loop());
    EXPECT_EQ(channel->Volume(), 0);
    EXPECT_EQ(channel->Pan(), 0);
    EXPECT_EQ(channel->PlayStartMs(), 0u);
    EXPECT_EQ(channel->PlayEndMs(), 0u);
    EXPECT_EQ(channel->FileName(), path);
    EXPECT_EQ(channel->PositionMs(), 0);
    channel->Play();
    // A value of 1 is frame 0 of the ramp unchanged: the start is 0 again and the volume no longer
    // attenuates.
    EXPECT_EQ(Pump(1)[0], 1) << "from the first frame at full volume";
}

TEST_F(ChannelTest, PlaysTheFileOnceThenSilence) {
    // 300 ms: 13230 frames.
    channel->OpenFile(Ramp("short.wav", 13230));
    // 13230 frames at 44.1 frames per ms is 300 ms, the position expected once the data has run
    // out.
    channel->Play();
    const auto out = Pump(44100);
    for (std::int32_t f = 0; f < 13230; ++f) {
        ASSERT_EQ(out[static_cast<std::size_t>(f)], 1 + f) << "frame " << f;
    }
    for (std::size_t f = 13230; f < out.size(); ++f) {
        ASSERT_EQ(out[f], 0) << "frame " << f;
    }
    EXPECT_EQ(channel->PositionMs(), 300) << "stays where the data ended";
}

TEST_F(ChannelTest, SilenceAfterTheEndSuitsTheSampleWidth) {
    // A wrong silence byte for 8-bit data (0 in place of 0x80) comes out as full negative level.
    const std::pair<const char*, int> cases[] = {{"8-bit", SF_FORMAT_PCM_U8},
                                                 {"16-bit", SF_FORMAT_PCM_16}};
    for (const auto& [name, format] : cases) {
        SCOPED_TRACE(name);
        const std::string path = dir.File("width.wav");
        // A 0.1 s file lasts 4410 output frames at 44100 Hz. Frame 1000 is inside the tone, and
        // the checked silence lies well past it.
        fixtures::WriteTone(path, 0.1, SF_FORMAT_WAV | format, 1, 22050);
        channel->OpenFile(path);
        channel->Play();
        const auto out = Pump(44100);
        EXPECT_NE(out[1000], 0);
        for (std::size_t f = 8900; f < out.size(); ++f) {
            ASSERT_EQ(out[f], 0) << "frame " << f;
        }
    }
}

TEST_F(ChannelTest, LoopRunsFromTheEndStraightIntoTheStart) {
    // Over 3 s the 4410-frame file repeats 30 times. Each seam must go from value 4410 straight to
    // 1 with no silent frame between.
    channel->OpenFile(Ramp("loop.wav", 4410)); // 100 ms
    channel->SetLoop(true);
    channel->Play();
    const auto out = Pump(44100 * 3);
    for (std::size_t f = 0; f < out.size(); ++f) {
        ASSERT_EQ(out[f], static_cast<std::int16_t>(1 + f % 4410)) << "frame " << f;
    }
}

TEST_F(ChannelTest, PlayWindowCutsTheFile) {
    // A window of 200 to 500 ms is frames 8820 to 22050, so 13230 frames starting at value 8821,
    // then silence.
    channel->OpenFile(Ramp("window.wav", 44100));
    channel->SetPlayStartMs(200);
    channel->SetPlayEndMs(500);
    EXPECT_EQ(channel->PlayStartMs(), 200u);
    EXPECT_EQ(channel->PlayEndMs(), 500u);
    EXPECT_EQ(channel->PositionMs(), 200) << "before Play: the window start";
    channel->Play();
    const auto out = Pump(22050);
    for (std::int32_t f = 0; f < 13230; ++f) {
        ASSERT_EQ(out[static_cast<std::size_t>(f)], 1 + 8820 + f) << "frame " << f;
    }
    EXPECT_EQ(out[13230], 0);
    EXPECT_EQ(channel->PositionMs(), 500);
}

TEST_F(ChannelTest, StartWithoutAnEndPlaysToTheEndOfTheFile) {
    // From 900 ms, frame 39690, to the file's last frame 44099: the values run from 9691 to 14100
    // over 4410 frames, then silence.
    channel->OpenFile(Ramp("start.wav", 44100));
    channel->SetPlayStartMs(900);
    EXPECT_EQ(channel->PlayEndMs(), 0u);
    channel->Play();
    const auto out = Pump(8820);
    EXPECT_EQ(out[0], 1 + 39690 % 30000);
    EXPECT_EQ(out[4409], 1 + 44099 % 30000);
    EXPECT_EQ(out[4410], 0);
}

TEST_F(ChannelTest, PositionFollowsTheCursor) {
    // 11025 frames is 250 ms. A further 22050 gives 33075 frames, 750 ms.
    channel->OpenFile(Ramp("position.wav", 44100));
    EXPECT_EQ(channel->PositionMs(), 0);
    channel->Play();
    Pump(11025);
    EXPECT_EQ(channel->PositionMs(), 250);
    Pump(22050);
    EXPECT_EQ(channel->PositionMs(), 750);
}

TEST_F(ChannelTest, StopRewindsAndRaisesNoEnd) {
    channel->OpenFile(Ramp("stop.wav", 44100));
    channel->Play();
    Pump(4410);
    channel->Stop();
    EXPECT_FALSE(channel->Playing());
    EXPECT_EQ(Pump(100)[0], 0) << "stopped";
    EXPECT_EQ(channel->PositionMs(), 0);
    channel->Play();
    EXPECT_EQ(Pump(1)[0], 1) << "from the beginning again";
    channel->Stop();
    // Gives any posted end handler the chance to run; Stop must not have posted one.
    loop.RunFor(500ms);
    EXPECT_EQ(ends, 0);
}

TEST_F(ChannelTest, StopNearTheEndLeavesNothingArmedForTheNextPlay) {
    // 3 s: with the cursor at 2.8 s a cycle arms the end. A Stop that left it armed would make
    // the first cycle of the next Play, with the cursor far before the new end, take the end as
    // passed and stop the file at once.
    channel->OpenFile(Ramp("armed.wav", 44100 * 3));
    channel->Play();
    Pump(44100 * 28 / 10);
    // A plain sleep, not a loop run, so refill cycles run meanwhile but no posted handler is run.
    std::this_thread::sleep_for(400ms + fixtures::Lateness()); // cycles meanwhile keep it armed
    channel->Stop();
    channel->Play();
    EXPECT_EQ(Pump(4410)[0], 1) << "from the beginning again";
    // Lets the cycles after the new Play, and any end they post, run; the channel must still be
    // playing.
    loop.RunFor(400ms + fixtures::Lateness());
    EXPECT_TRUE(channel->Playing());
    EXPECT_EQ(ends, 0);
}

TEST_F(ChannelTest, PlayWhilePlayingDoesNothing) {
    channel->OpenFile(Ramp("twice.wav", 44100));
    channel->Play();
    Pump(4410);
    channel->Play();
    // A second Play keeps the cursor, so the next frame is 4411 and not 1.
    EXPECT_EQ(Pump(1)[0], 1 + 4410);
}

TEST_F(ChannelTest, VolumeAndPanReachTheBuffer) {
    channel->OpenFile(Ramp("volume.wav", 44100));
    channel->SetVolume(-10000);
    channel->Play();
    // -10000 mutes the left sample, which would otherwise be frame 5's value 6.
    EXPECT_EQ(Pump(10)[5], 0) << "set before Play";
    channel->SetVolume(0);
    channel->SetPan(-10000);
    // Pan -10000 with volume 0 leaves the left side at full level, so frame 10 is 11 unchanged. A
    // volume above 0 is refused.
    EXPECT_EQ(Pump(1)[0], 1 + 10) << "set while playing";
    EXPECT_THROW(channel->SetVolume(1), EDirectXError);
}

TEST_F(ChannelTest, LoopThatYieldsNothingAfterRewindingEnds) {
    channel->OpenFile(Ramp("nothing.wav", 4410));
    // Starting at 5000 ms in a 100 ms file, a loop finds no data after each rewind, and the output
    // must be silence from the first frame.
    channel->SetPlayStartMs(5000); // beyond the end of the file
    channel->SetLoop(true);
    channel->Play();
    for (std::int16_t v : Pump(4410)) {
        ASSERT_EQ(v, 0);
    }
}

TEST_F(ChannelTest, NonLoopingFileEndsOnceOnTheUiThread) {
    channel->OpenFile(Ramp("end.wav", 44100));
    channel->Play();
    // Keep the device playing at about its real pace until the channel stops itself.
    const auto start = std::chrono::steady_clock::now();
    std::int64_t pumped = 0;
    const bool ended = WaitUntil(
        [&] {
            // 441 / 10 is 44.1 frames per ms, so after 100 ms 4410 frames are due. Each poll pumps
            // only the frames not yet pumped, so the 1 s file plays at about its real pace.
            const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count() *
                             441 / 10;
            if (due > pumped) {
                Pump(static_cast<std::uint32_t>(due - pumped));
                pumped = due;
            }
            return ends > 0;
        },
        3000ms);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(channel->Playing());
    loop.RunFor(500ms);
    EXPECT_EQ(ends, 1);
}

TEST_F(ChannelTest, LostDeviceStopsTheChannelQuietly) {
    channel->OpenFile(Ramp("lost.wav", 44100 * 3));
    channel->Play();
    Pump(4410);
    // The device is removed while playing. The channel must stop without OnEnd, and the next Play
    // must open the output a second time and restart at frame 0.
    output->Remove();
    EXPECT_TRUE(WaitUntil([&] { return !channel->Playing(); }));
    EXPECT_EQ(ends, 0);
    // The next Play opens the device afresh and starts from the window start.
    channel->Play();
    EXPECT_TRUE(channel->Playing());
    EXPECT_EQ(output->OpenCount(), 2);
    EXPECT_EQ(Pump(1)[0], 1);
}

TEST_F(ChannelTest, EndNotificationAfterTheChannelIsGoneIsDropped) {
    channel->OpenFile(Ramp("gone.wav", 4410));
    channel->Play();
    // Close to the end of the ring, so that the first cycle arms the end; then past the end of
    // the data, so that the next cycle stops the sound. The posted end is not run meanwhile.
    // A cycle that came late, after the second pump, would not arm the end at all, so the
    // first pump is left to stand for long enough; more cycles meanwhile change nothing.
    Pump(44100 * 3);
    std::this_thread::sleep_for(800ms + fixtures::Lateness());
    Pump(44100 * 6 / 5);
    const auto limit = std::chrono::steady_clock::now() + 3000ms + fixtures::Lateness();
    // Polls with sleeps rather than running the loop, so the end posted by the cycle stays queued.
    while (channel->Playing() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_FALSE(channel->Playing());
    mixer->FreeChannel(*channel);
    EXPECT_EQ(mixer->ChannelCount(), 0);
    // Exactly one posted handler runs after FreeChannel, and it must not reach the freed channel's
    // OnEnd.
    EXPECT_EQ(loop.RunPending(), 1);
    EXPECT_EQ(ends, 0);
}

// Channels come back by index in creation order. CloseDevice stops every channel and closes the
// output, and a later Play opens it again.
TEST(TcbDSMixerChannels, MixerOwnsItsChannels) {
    TTestEventLoop loop;
    auto made = std::make_unique<TNullAudioOutput>();
    TNullAudioOutput* output = made.get();
    auto mixer = std::make_unique<TcbDSMixer>(loop.Poster(), std::move(made));
    fixtures::TTempDir dir;
    const std::string path = dir.File("tone.wav");
    fixtures::WriteTone(path, 0.5);

    TcbDSMixerChannel& first = mixer->CreateChannel();
    TcbDSMixerChannel& second = mixer->CreateChannel();
    EXPECT_EQ(mixer->ChannelCount(), 2);
    EXPECT_EQ(&mixer->Channels(0), &first);
    EXPECT_EQ(&mixer->Channels(1), &second);
    EXPECT_FALSE(mixer->DeviceOpen()) << "channels open no device";

    first.OpenFile(path);
    second.OpenFile(path);
    first.Play();
    second.Play();
    mixer->CloseDevice();
    EXPECT_FALSE(first.Playing());
    EXPECT_FALSE(second.Playing());
    EXPECT_FALSE(output->IsOpen());

    second.Play();
    EXPECT_TRUE(second.Playing());
    mixer.reset(); // frees both channels, one of them playing; ASan watches the rest
}

TEST(TPositionTimes, MapsTheCursorThroughTheNewestSlot) {
    TPositionTimes times;
    // The arguments are position start and end, then time start and end. The newest slot covering
    // the cursor wins, and its end is exclusive. Each result is the time found by a linear map
    // inside that slot, divided by 10000 and truncated. For example, 250 in the newest slot gives
    // 50000 + 250 * 20000 / 500 = 60000, so 6, while 500 falls to the first slot: 500 * 100000 /
    // 1000 = 50000, so 5.
    times.AddPositionTime(0, 1000, 0, 100000);
    times.AddPositionTime(1000, 2000, 100000, 100000); // silence after the end
    times.AddPositionTime(0, 500, 50000, 70000);       // newer data over the start
    const std::pair<std::int32_t, std::int64_t> cases[] = {
        {0, 5}, {250, 6}, {499, 6}, {500, 5}, {999, 9}, {1000, 10}, {1999, 10}};
    for (const auto& [cursor, ms] : cases) {
        EXPECT_EQ(times.GetPosTime(cursor), ms) << cursor;
    }
}

TEST(TPositionTimes, InternalChecks) {
    TPositionTimes times;
    // Returns the assertion's text, or "no error" if nothing was thrown. rfind(prefix, 0) == 0
    // checks that the text begins with the prefix.
    const auto message = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const EAssertionFailed& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] {
                  times.GetPosTime(0);
              }).rfind("Internal Error: GetPosTime (cbDSMixer, line ", 0),
              0u);
    EXPECT_EQ(message([&] {
                  times.AddPositionTime(0, 10, 5, 4);
              }).rfind("Internal Error: Time Start higher then Time End (cbDSMixer, line ", 0),
              0u);
    EXPECT_EQ(
        message([&] {
            times.AddPositionTime(10, 10, 4, 5);
        }).rfind("Internal Error: Position Start not less than Position End (cbDSMixer, line ", 0),
        0u);
    // Beyond the 49 newest slots a span is forgotten.
    TPositionTimes full;
    // The only slot covering 1500 is pushed out by kSlots - 1 newer ones, so looking it up
    // asserts.
    full.AddPositionTime(1000, 2000, 0, 0);
    for (int i = 0; i < TPositionTimes::kSlots - 1; ++i) {
        full.AddPositionTime(0, 10, 0, 0);
    }
    EXPECT_THROW(full.GetPosTime(1500), EAssertionFailed);
}

} // namespace
