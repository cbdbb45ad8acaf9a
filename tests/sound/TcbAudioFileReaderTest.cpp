// SPDX-License-Identifier: GPL-3.0-or-later

#include "TcbAudioFileReader.hpp"

#include "SoundFixtures.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <future>
#include <vector>

using namespace quorvane;

namespace {

class ReaderTest : public ::testing::Test {
protected:
    fixtures::TTempDir dir;

    // 1 s of a 44100 Hz stereo 16-bit ramp: every sample's value is its frame number, so a read
    // tells from where it came.
    std::string Ramp() {
        const std::string path = dir.File("ramp.wav");
        std::vector<std::int32_t> samples;
        // Values are the frame number modulo 32768 shifted into the top 16 bits, so 16-bit PCM
        // stores them exactly; they wrap to 0 at frame 32768, and the frames the tests read (100,
        // 441, 11025, 22050) stay below that.
        for (std::int32_t f = 0; f < 44100; ++f) {
            samples.push_back((f % 32768) << 16);
            samples.push_back((f % 32768) << 16);
        }
        fixtures::WriteInts(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, samples);
        return path;
    }

    static std::int16_t FirstSample(const std::vector<std::uint8_t>& data) {
        // Reads the first channel of the first frame from two little-endian bytes: 0x34, 0x12 give
        // 0x1234.
        return static_cast<std::int16_t>(data[0] | data[1] << 8);
    }
};

// tag is the decoded WAVE format tag (1 for integer PCM, 3 for IEEE float), and bits is the
// decoded width, which the case names show can differ from the file's.
struct FormatCase {
    const char* name;
    int fileFormat;
    int channels;
    int rate;
    std::uint16_t tag;
    std::uint16_t bits;
};

const FormatCase formatCases[] = {
    {"8-bit unsigned WAV stays 8-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000, 1, 8},
    {"8-bit signed AIFF decodes to 8-bit", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 2, 22050, 1, 8},
    {"16-bit WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 1, 16},
    {"24-bit WAV stays 24-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 48000, 1, 24},
    {"32-bit WAV stays 32-bit", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1, 44100, 1, 32},
    {"float WAV stays float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100, 3, 32},
    {"6-channel WAV keeps its channels", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, 44100, 1, 16},
    {"16-bit FLAC decodes to 16-bit", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100, 1, 16},
    {"Ogg Vorbis decodes to 16-bit", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, 1, 16},
    {"IMA ADPCM decodes to 16-bit", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 11025, 1, 16},
};

TEST_F(ReaderTest, DecodedFormatAndDuration) {
    for (const auto& c : formatCases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::string(c.name) + ".snd");
        fixtures::WriteTone(path, 0.5, c.fileFormat, c.channels, c.rate);
        TcbAudioFileReader reader(path);
        const TWaveFormat& f = reader.Format();
        // One frame's bytes: 6 channels of 16 bits give 12, so at 44100 Hz nAvgBytesPerSec must be
        // 529200.
        const auto align = static_cast<std::uint16_t>(c.channels * c.bits / 8);
        EXPECT_EQ(f.wFormatTag, c.tag);
        EXPECT_EQ(f.nChannels, c.channels);
        EXPECT_EQ(f.nSamplesPerSec, static_cast<std::uint32_t>(c.rate));
        EXPECT_EQ(f.wBitsPerSample, c.bits);
        EXPECT_EQ(f.nBlockAlign, align);
        EXPECT_EQ(f.nAvgBytesPerSec, static_cast<std::uint32_t>(c.rate) * align);
        EXPECT_EQ(f.cbSize, 0);
        // Compressed streams may round their length to their own blocks.
        EXPECT_NEAR(static_cast<double>(reader.Duration()), 5000000.0, 300000.0);
        EXPECT_EQ(reader.FileName(), path);
        EXPECT_EQ(reader.Position(), 0);
    }
}

struct SampleCase {
    const char* name;
    int fileFormat;
    std::vector<std::int32_t> samples; // top-aligned in 32 bits
    std::vector<std::uint8_t> bytes;   // as the reader must deliver them
};

// For 8-bit, the top byte is offset by 0x80, so 0 becomes 0x80, 0x7F000000 becomes 0xFF,
// 0x80000000 becomes 0x00, and a signed AIFF -1 becomes 0x7F; 16- and 24-bit come out
// little-endian whatever the file's byte order.
TEST_F(ReaderTest, PcmSamplesArriveInTheirOwnWidth) {
    const SampleCase cases[] = {
        {"8-bit unsigned",
         SF_FORMAT_WAV | SF_FORMAT_PCM_U8,
         {0, 0x7F000000, std::int32_t(0x80000000), 0x01000000},
         {0x80, 0xFF, 0x00, 0x81}},
        {"8-bit signed becomes unsigned",
         SF_FORMAT_AIFF | SF_FORMAT_PCM_S8,
         {0, 0x7F000000, std::int32_t(0x80000000), -0x01000000},
         {0x80, 0xFF, 0x00, 0x7F}},
        {"16-bit little-endian",
         SF_FORMAT_WAV | SF_FORMAT_PCM_16,
         {0x12340000, -0x00010000},
         {0x34, 0x12, 0xFF, 0xFF}},
        {"16-bit from a big-endian AIFF",
         SF_FORMAT_AIFF | SF_FORMAT_PCM_16,
         {0x12340000, -0x00010000},
         {0x34, 0x12, 0xFF, 0xFF}},
        {"24-bit packed in three bytes",
         SF_FORMAT_AIFF | SF_FORMAT_PCM_24,
         {0x12345600, -0x00000100},
         {0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("samples");
        fixtures::WriteInts(path, c.fileFormat, 1, 8000, c.samples);
        TcbAudioFileReader reader(path);
        // One spare byte in front makes the destination odd, which must not matter.
        std::vector<std::uint8_t> buffer(c.bytes.size() + 17, 0xAA);
        for (std::size_t offset : {std::size_t{0}, std::size_t{1}}) {
            reader.Seek(0);
            ASSERT_EQ(reader.Read(buffer.data() + offset, 16), c.bytes.size());
            EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin() + static_cast<long>(offset),
                                                buffer.begin() + static_cast<long>(offset) +
                                                    static_cast<long>(c.bytes.size())),
                      c.bytes);
        }
    }
}

TEST_F(ReaderTest, ReadsToTheEndAndThenReturnsNothing) {
    TcbAudioFileReader reader(Ramp());
    std::vector<std::uint8_t> buffer(65536);
    std::uint64_t total = 0;
    std::uint32_t n = 0;
    std::int64_t lastEnd = -1;
    // Reads full 65536-byte blocks until one comes back short; each full block must start where
    // the previous one ended.
    while ((n = reader.Read(buffer.data(), 65536)) == 65536) {
        EXPECT_EQ(reader.SampleStart(), lastEnd < 0 ? 0 : lastEnd);
        lastEnd = reader.SampleEnd();
        total += n;
    }
    total += n;
    // 44100 frames × 4 bytes = 176400 bytes: two full blocks and a last one of 45328, which ends
    // the loop and is added after it.
    EXPECT_EQ(total, 44100u * 4);
    EXPECT_EQ(reader.Position(), 10000000);
    const std::int64_t sampleEnd = reader.SampleEnd();
    // Past the end, both reads give 0 and move neither the position nor SampleEnd.
    EXPECT_EQ(reader.Read(buffer.data(), 65536), 0u);
    EXPECT_EQ(reader.Read(buffer.data(), 65536), 0u);
    EXPECT_EQ(reader.Position(), 10000000);
    EXPECT_EQ(reader.SampleEnd(), sampleEnd);
}

TEST_F(ReaderTest, ReadOfSizeZeroIsRefusedAndChangesNothing) {
    TcbAudioFileReader reader(Ramp());
    std::vector<std::uint8_t> buffer(400);
    // 400 bytes is 100 stereo frames, so the read after the refused one must start at frame 100.
    reader.Read(buffer.data(), 400);
    const std::int64_t position = reader.Position();
    try {
        reader.Read(buffer.data(), 0);
        FAIL() << "no error raised";
    } catch (const EAudioReadError& e) {
        EXPECT_STREQ(e.what(), "Invalid buffer size.");
        EXPECT_EQ(e.ErrorCode, 0x08000001);
    }
    EXPECT_EQ(reader.Position(), position);
    ASSERT_EQ(reader.Read(buffer.data(), 4), 4u);
    EXPECT_EQ(FirstSample(buffer), 100);
}

TEST_F(ReaderTest, SeekClampsToTheStreamAndTheWindow) {
    TcbAudioFileReader reader(Ramp());
    std::vector<std::uint8_t> buffer(4);

    reader.Seek(20000000);
    EXPECT_EQ(reader.Position(), 10000000) << "beyond the duration lands on the duration";
    EXPECT_EQ(reader.Read(buffer.data(), 4), 0u);

    // A window from 0.5 s: 5000000 units is frame 22050 at 44100 Hz.
    reader.SetPlayStart(5000000);
    reader.Seek(0);
    EXPECT_EQ(reader.Position(), 5000000) << "time 0 lands on the window start";
    ASSERT_EQ(reader.Read(buffer.data(), 4), 4u);
    EXPECT_EQ(FirstSample(buffer), 22050);

    // The window now spans 0.5 s to 0.6 s, so 0.9 s clamps to 6000000 and nothing is left to read.
    reader.SetPlayLength(1000000);
    reader.Seek(9000000);
    EXPECT_EQ(reader.Position(), 6000000) << "beyond the window lands on its end";
    EXPECT_EQ(reader.Read(buffer.data(), 4), 0u);
}

TEST_F(ReaderTest, PlayStartSeeksForwardOnlyAtOnce) {
    TcbAudioFileReader reader(Ramp());
    std::vector<std::uint8_t> buffer(4);
    reader.SetPlayStart(2500000);
    EXPECT_EQ(reader.Position(), 2500000);
    ASSERT_EQ(reader.Read(buffer.data(), 4), 4u);
    EXPECT_EQ(FirstSample(buffer), 11025);

    // The start goes back to 0 but the position stays past frame 11025, so the next frame read is
    // 11026.
    reader.SetPlayStart(-7);
    EXPECT_EQ(reader.PlayStart(), 0) << "a negative start becomes 0";
    ASSERT_EQ(reader.Read(buffer.data(), 4), 4u);
    EXPECT_EQ(FirstSample(buffer), 11026) << "moving the start earlier does not rewind";
}

TEST_F(ReaderTest, PlayLengthIsClamped) {
    // 10000 and -5 are raised to 100000 (10 ms), 0 is kept, 100000 and 3000000 stand, and
    // 2000000000000000 is cut to 1000000000000000.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {10000, 100000},  {-5, 100000},       {0, 0},
        {100000, 100000}, {3000000, 3000000}, {2000000000000000, 1000000000000000},
    };
    TcbAudioFileReader reader(Ramp());
    for (const auto& [given, stored] : cases) {
        reader.SetPlayLength(given);
        EXPECT_EQ(reader.PlayLength(), stored) << "given " << given;
    }
}

TEST_F(ReaderTest, ShorterPlayLengthRewindsToTheWindowStart) {
    TcbAudioFileReader reader(Ramp());
    std::vector<std::uint8_t> buffer(44100 * 2);
    reader.Read(buffer.data(), 44100 * 2); // up to 0.5 s
    // The 0.2 s window ends before the position at 0.5 s, so the reader returns to the window
    // start and the next frame read is 0.
    reader.SetPlayLength(2000000);
    EXPECT_EQ(reader.Position(), 0);
    ASSERT_EQ(reader.Read(buffer.data(), 4), 4u);
    EXPECT_EQ(FirstSample(buffer), 0);
}

// The kept bytes are bytes × (window − start) / (end − start), rounded down to whole frames: 4410
// × 100050 / 250000 ≈ 1764.9 gives 1764 (441 frames of 4), and 1200 × 50500 / 100000 = 606 drops
// to 600 (50 frames of 12).
TEST(CutAtWindowEnd, KeepsTheShareBeforeTheWindowEndInWholeFrames) {
    struct Case {
        const char* name;
        std::uint32_t bytes;
        std::int64_t start, end, window;
        std::uint16_t align;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"4410 bytes over 25 ms cut at 10 ms with 4-byte frames", 4410, 0, 250000, 100000, 4, 1764},
        {"the same span later in the stream", 4410, 7000000, 7250000, 7100000, 4, 1764},
        {"a share inside a frame rounds down", 4410, 0, 250000, 100050, 4, 1764},
        {"6-channel frames of 12 bytes are no power of two", 1200, 0, 100000, 50500, 12, 600},
        {"a window end at the sample start keeps nothing", 4400, 0, 250000, 0, 4, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CutAtWindowEnd(c.bytes, c.start, c.end, c.window, c.align), c.expected) << c.name;
    }
}

TEST_F(ReaderTest, ReadInsideTheWindowEndIsCutAndTheNextReadIsEmpty) {
    TcbAudioFileReader reader(Ramp());
    // 100000 units is 10 ms, that is 441 frames or 1764 bytes; the 4408-byte read covers more and
    // is cut there, as in the first CutAtWindowEnd case.
    reader.SetPlayLength(100000);
    std::vector<std::uint8_t> buffer(4408);
    EXPECT_EQ(reader.Read(buffer.data(), 4408), 1764u);
    EXPECT_EQ(reader.Position(), 100000);
    EXPECT_EQ(reader.SampleEnd(), 100000);
    EXPECT_EQ(reader.Read(buffer.data(), 4408), 0u);

    // A longer window goes on right after the cut.
    reader.SetPlayLength(200000);
    // Widening the window lets reading go on at frame 441, the first frame after the cut, without
    // a seek.
    ASSERT_EQ(reader.Read(buffer.data(), 4), 4u);
    EXPECT_EQ(FirstSample(buffer), 441);
}

// Every failure must carry a message longer than ten characters and a code whose high 16 bits are
// 0x8A5F, the same high word as the libsndfile case in the AMCheck test.
TEST_F(ReaderTest, BadFilesRaiseAReadableError) {
    const std::string wav = dir.File("good.wav");
    fixtures::WriteTone(wav, 0.1);

    struct Case {
        const char* name;
        std::function<std::string()> make;
    };
    const Case cases[] = {
        {"a missing file", [&] { return dir.File("missing.wav"); }},
        {"an empty file",
         [&] {
             fixtures::WriteText(dir.File("empty.wav"), "");
             return dir.File("empty.wav");
         }},
        {"a text file named .wav",
         [&] {
             fixtures::WriteText(dir.File("text.wav"), "This is not a sound at all.\n");
             return dir.File("text.wav");
         }},
        {"a header cut short",
         [&] {
             const std::string p = dir.File("cut.wav");
             std::filesystem::copy_file(wav, p, std::filesystem::copy_options::overwrite_existing);
             fixtures::Truncate(p, 20);
             return p;
         }},
        {"a folder", [&] { return dir.File(""); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.make();
        try {
            TcbAudioFileReader reader(path);
            FAIL() << "opened";
        } catch (const EAudioReadError& e) {
            EXPECT_GT(std::string(e.what()).size(), 10u);
            EXPECT_NE(e.ErrorCode, 0);
            EXPECT_EQ(static_cast<std::uint32_t>(e.ErrorCode) & 0xFFFF0000u, 0x8A5F0000u);
        }
    }
}

TEST_F(ReaderTest, LoudLossyFilesSaturateInsteadOfWrapping) {
    struct Case {
        const char* name;
        int format;
    };
    const Case cases[] = {
        {"Ogg Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"Ogg Opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
        {"MP3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::string(c.name) + ".snd");
        // Opus runs at 48 kHz only.
        fixtures::WriteTone(path, 2.0, c.format, 2, 48000, 440.0, fixtures::LoudAmplitude());
        TcbAudioFileReader reader(path);
        ASSERT_EQ(reader.Format().wBitsPerSample, 16);
        std::vector<std::int16_t> samples(2 * 48000 * 2);
        const std::uint32_t bytes =
            reader.Read(samples.data(), static_cast<std::uint32_t>(samples.size() * 2));
        // At least 1 s of decoded stereo 16-bit audio, 48000 × 4 bytes, must come back.
        ASSERT_GT(bytes, 48000u * 4);
        // Past the codec's start-up, where it may ramp in.
        const std::size_t skip = 4800;
        for (int ch = 0; ch < 2; ++ch) {
            // skip × 2 steps over 4800 interleaved stereo frames (100 ms at 48 kHz) and + ch picks
            // the channel; bytes / 4 is the number of frames read.
            const fixtures::TSignalCheck check =
                fixtures::CheckSignal(samples.data() + skip * 2 + ch, bytes / 4 - skip, 2, 48000);
            // A 440 Hz sine at this level moves at most about 1900 between neighbouring samples,
            // far under the 20000 threshold, so any jump is a wrapped sample; the pitch must be
            // within 1 %.
            EXPECT_EQ(check.jumps, 0) << "channel " << ch;
            EXPECT_NEAR(check.hertz, 440.0, 4.4) << "channel " << ch;
        }
    }
}

TEST_F(ReaderTest, Mp3DecodesAndSeeksBackToItsStart) {
    const std::string path = dir.File("tone.mp3");
    fixtures::WriteTone(path, 1.0, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 44100);
    TcbAudioFileReader reader(path);
    // The encoder's delay and padding are taken off: the length is the one written.
    EXPECT_NEAR(static_cast<double>(reader.Duration()), 1e7, 1e4);
    // 17640 bytes is 4410 stereo 16-bit frames, 100 ms at 44100 Hz; 705600 bytes is 4 s, more than
    // the file, so the next read runs to the end.
    std::vector<std::uint8_t> first(17640);
    std::vector<std::uint8_t> again(17640);
    ASSERT_EQ(reader.Read(first.data(), 17640), 17640u);
    std::vector<std::uint8_t> rest(705600);
    reader.Read(rest.data(), 705600);
    reader.Seek(0);
    EXPECT_EQ(reader.Position(), 0);
    ASSERT_EQ(reader.Read(again.data(), 17640), 17640u);
    // After reading to the end, a seek to 0 must decode the first 100 ms byte for byte as before.
    EXPECT_EQ(first, again);
}

TEST_F(ReaderTest, UnreadableFileThatIsThereIsNotCalledMissing) {
    // libsndfile's MPEG probe calls such a file missing or a pipe.
    const std::string path = dir.File("noise.mp3");
    std::string noise;
    // 5000 bytes from a fixed formula with no sound header; the reader must call the file
    // unrecognised, not missing.
    for (int i = 0; i < 5000; ++i) {
        noise += static_cast<char>(i * 7919 % 251);
    }
    fixtures::WriteText(path, noise);
    try {
        TcbAudioFileReader reader(path);
        FAIL() << "opened";
    } catch (const EAudioReadError& e) {
        EXPECT_STREQ(e.what(), "Format not recognised.");
    }
}

TEST_F(ReaderTest, FifoFailsAtOnceInsteadOfWaitingForAWriter) {
    const std::string path = dir.File("pipe.wav");
    fixtures::MakeFifo(path);
    // The open runs on its own thread, so an open that blocks on the FIFO cannot hang the test
    // thread.
    auto opening = std::async(std::launch::async, [&] {
        try {
            TcbAudioFileReader reader(path);
            return std::string("opened");
        } catch (const EAudioReadError& e) {
            return std::string(e.what());
        }
    });
    // A reader that waits for a writer waits for ever; any bound tells them apart.
    if (opening.wait_for(fixtures::Lateness()) != std::future_status::ready) {
        // Releases the open so that the test can end.
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        ADD_FAILURE() << "the open waits for a writer";
        // Waits for the opening thread before closing the write end; the future's destructor would
        // block on it anyway.
        opening.wait();
        ::close(writer);
        return;
    }
    // The FIFO is refused at once, with the system error text for a file that is not regular.
    EXPECT_EQ(opening.get(), "System error : Not a regular file.");
}

TEST_F(ReaderTest, TruncatedDataEndsEarlyWithoutError) {
    const std::string path = dir.File("truncated.wav");
    fixtures::WriteTone(path, 1.0);
    // Keeps 40000 bytes past a 44-byte header, 10000 of the 44100 stereo 16-bit frames, while the
    // header still counts all of them.
    fixtures::Truncate(path, 44 + 40000);
    TcbAudioFileReader reader(path);
    std::vector<std::uint8_t> buffer(705600);
    // The short data ends the stream quietly: one read returns all 40000 bytes, the next returns
    // 0, and neither raises.
    EXPECT_EQ(reader.Read(buffer.data(), 705600), 40000u);
    EXPECT_EQ(reader.Read(buffer.data(), 705600), 0u);
}

TEST(AMCheck, MessagesAndCodes) {
    // Code 0 raises nothing; every other code here, 0x00040003 included, raises EAudioReadError
    // with its text and the code unchanged.
    EXPECT_NO_THROW(AMCheck(0));
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0x00040003, "Reached the end of the stream; the sample wasn't updated."},
        {0x08000001, "Invalid buffer size."},
        {0x80040154, "A specified class is not registered in the registration database."},
        {0x8004040A, "The IMultiMediaStream object is not in running state."},
        {0x80070057, "One of the parameters is invalid."},
        {0x12345678, "Unrecognized error value."},
        {0x8A5F0001, sf_error_number(1)},
    };
    for (const auto& [code, message] : cases) {
        try {
            // Codes are cast to std::int32_t, which makes those with the top bit set negative, and
            // ErrorCode is compared back as unsigned; 0x12345678 gets the generic text, and
            // 0x8A5F0001 gets libsndfile's message for error 1.
            AMCheck(static_cast<std::int32_t>(code));
            ADD_FAILURE() << "no error for " << code;
        } catch (const EAudioReadError& e) {
            EXPECT_STREQ(e.what(), message);
            EXPECT_EQ(static_cast<std::uint32_t>(e.ErrorCode), code);
        }
    }
}

} // namespace
