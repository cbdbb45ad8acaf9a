// SPDX-License-Identifier: GPL-3.0-or-later

// Raw MIDI bytes as a controller, a lighting desk or a timecode source sends them, and what the
// parser makes of them.
#include "MidiParser.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quorvane;

namespace {

// Collects every event the callback receives, in order. Passing the same parser to several calls
// keeps its state (running status, a part of a SysEx, quarter-frame pieces) from one delivery to
// the next. The 7 given to Feed is the value the timecode tests expect as the last field of each
// TTimecodeEvent.
std::vector<TMidiEvent> Parse(const std::vector<std::uint8_t>& bytes, TMidiParser& parser) {
    std::vector<TMidiEvent> events;
    parser.Feed(bytes, 7, [&events](const TMidiEvent& event) { events.push_back(event); });
    return events;
}

// A new parser for each call, so nothing carries over from another test.
std::vector<TMidiEvent> Parse(const std::vector<std::uint8_t>& bytes) {
    TMidiParser parser;
    return Parse(bytes, parser);
}

// Channels here run from 1 to 16, one above the status byte's low nibble.
TMidiEvent Note(int number, int channel) {
    return TMidiTrigger{MidiKind::Note, number, channel};
}
TMidiEvent Cc(int number, int channel) {
    return TMidiTrigger{MidiKind::ControlChange, number, channel};
}
TMidiEvent Program(int number, int channel) {
    return TMidiTrigger{MidiKind::ProgramChange, number, channel};
}
// Builds the expected show-control event. The cue's characters fill the front of Cue, so the cue
// must not be longer than that array. The device defaults to 0x7F, which ShowControlFor treats as
// the all-call.
TMidiEvent Show(ShowControlCommand command, const std::string& cue, int device = 0x7F) {
    TShowControl message;
    message.Device = device;
    message.Command = command;
    std::copy(cue.begin(), cue.end(), message.Cue.begin());
    return message;
}

// One table row: the name, which also becomes the test's name, the bytes fed to a new parser, and
// the events expected in their order.
struct BytesCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::vector<TMidiEvent> events;
};

// A control change fires only when its value rises from below 64 to 64 or above; the fader case
// fires once at 64, stays quiet while the value remains high, fires again after falling to 50 and
// rising to 80, and fires for channel 2 on its own.
const BytesCase kCases[] = {
    {"note on fires with its number and channel", {0x90, 60, 100}, {Note(60, 1)}},
    {"channel 16 is the status's low nibble 15", {0x9F, 0, 1}, {Note(0, 16)}},
    {"a note on of velocity 0 is a note off and fires nothing", {0x90, 60, 0}, {}},
    {"a note off fires nothing", {0x80, 60, 64}, {}},
    {"running status: notes after the first without their status",
     {0x91, 60, 100, 61, 0, 62, 90},
     {Note(60, 2), Note(62, 2)}},
    {"a control change fires at 64 and above, its release at 0 does not",
     {0xB0, 20, 127, 0xB0, 20, 0, 0xB0, 21, 63, 0xB0, 22, 64},
     {Cc(20, 1), Cc(22, 1)}},
    {"running status of control changes", {0xB3, 20, 127, 20, 0, 20, 127}, {Cc(20, 4), Cc(20, 4)}},
    {"a fader fires as it passes the middle upwards, once each time",
     {0xB0, 7, 60, 7, 64, 7, 90, 7, 127, 7, 100, 7, 50, 7, 80, 0xB1, 7, 100},
     {Cc(7, 1), Cc(7, 1), Cc(7, 2)}},
    {"program change takes one data byte, also under running status",
     {0xC0, 0, 0xCF, 5, 6},
     {Program(0, 1), Program(5, 16), Program(6, 16)}},
    {"real-time bytes inside a message change nothing",
     {0x90, 0xF8, 60, 0xFE, 100, 0xF8, 61, 100},
     {Note(60, 1), Note(61, 1)}},
    {"data bytes without a status are skipped", {60, 100, 0x90, 60, 100}, {Note(60, 1)}},
    {"pitch bend and aftertouch fire nothing and keep the stream in step",
     {0xE0, 0, 64, 0xD0, 5, 0xA0, 60, 10, 0xC0, 1},
     {Program(1, 1)}},
    {"a system message ends running status", {0x90, 60, 100, 0xF1, 0x00, 61, 100}, {Note(60, 1)}},
    {"MSC GO 3 (general lighting)",
     {0xF0, 0x7F, 0x7F, 0x02, 0x01, 0x01, '3', 0xF7},
     {Show(ShowControlCommand::Go, "3")}},
    {"MSC GO 3.5 to device 5, format \"all\", with a cue list after a 0",
     {0xF0, 0x7F, 0x05, 0x02, 0x7F, 0x01, '3', '.', '5', 0x00, '1', 0xF7},
     {Show(ShowControlCommand::Go, "3.5", 5)}},
    {"MSC GO without a number",
     {0xF0, 0x7F, 0x7F, 0x02, 0x01, 0x01, 0xF7},
     {Show(ShowControlCommand::Go, "")}},
    {"MSC STOP, RESUME and RESET",
     {0xF0, 0x7F, 0x7F, 0x02, 0x01, 0x02, 0xF7, 0xF0, 0x7F, 0x7F, 0x02,
      0x01, 0x03, 0xF7, 0xF0, 0x7F, 0x7F, 0x02, 0x01, 0x0A, 0xF7},
     {Show(ShowControlCommand::Stop, ""), Show(ShowControlCommand::Resume, ""),
      Show(ShowControlCommand::Reset, "")}},
    {"MSC of another format (sound, 0x10) is not for the timer",
     {0xF0, 0x7F, 0x7F, 0x02, 0x10, 0x01, '3', 0xF7},
     {}},
    {"an MSC command the timer does not know", {0xF0, 0x7F, 0x7F, 0x02, 0x01, 0x07, 0xF7}, {}},
    {"a cue number with a letter is malformed",
     {0xF0, 0x7F, 0x7F, 0x02, 0x01, 0x01, '3', 'a', 0xF7},
     {}},
    {"a truncated SysEx cut off by a note is dropped, the note fires",
     {0xF0, 0x7F, 0x7F, 0x02, 0x01, 0x01, '3', 0x90, 60, 100},
     {Note(60, 1)}},
    {"a truncated MSC header", {0xF0, 0x7F, 0x7F, 0x02, 0xF7}, {}},
    {"an end without a start", {0xF7, 0x90, 60, 100}, {Note(60, 1)}},
    {"a SysEx longer than any the timer reads is skipped whole",
     [] {
         // An MSC GO whose cue is 200 characters long; the whole message up to 0xF7 must be
         // skipped, with none of its body taken as running-status data.
         std::vector<std::uint8_t> bytes{0xF0, 0x7F, 0x7F, 0x02, 0x01, 0x01};
         bytes.insert(bytes.end(), 200, '1');
         bytes.push_back(0xF7);
         return bytes;
     }(),
     {}},
    {"a cue number longer than a cue holds is skipped",
     {0xF0, 0x7F, 0x7F, 0x02, 0x01, 0x01, '1', '2', '3', '4', '5', '6',
      '7',  '8',  '9',  '0',  '1',  '2',  '3', '4', '5', '6', 0xF7},
     {}},
    {"a manufacturer's SysEx", {0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7}, {}},
};

class BytesTable : public ::testing::TestWithParam<BytesCase> {};

TEST_P(BytesTable, ParsesToTheEvents) {
    EXPECT_EQ(Parse(GetParam().bytes), GetParam().events);
}

// Test names may hold only letters, digits and underscores, so every other character of the row's
// name becomes '_'. The cast to unsigned char keeps std::isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Midi, BytesTable, ::testing::ValuesIn(kCases), [](const auto& row) {
    std::string name;
    for (const char* c = row.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

// The SysEx is spread over three deliveries and the note's last data byte comes in a fourth. GO
// "12" must fire at 0xF7, and the note only once its velocity has come.
TEST(MidiParser, AMessageSplitOverDeliveriesIsReadWhole) {
    TMidiParser parser;
    EXPECT_TRUE(Parse({0xF0, 0x7F, 0x7F, 0x02}, parser).empty());
    EXPECT_TRUE(Parse({0x01, 0x01, '1', '2'}, parser).empty());
    EXPECT_EQ(Parse({0xF7, 0x90, 60}, parser),
              std::vector<TMidiEvent>{Show(ShowControlCommand::Go, "12")});
    EXPECT_EQ(Parse({100}, parser), std::vector<TMidiEvent>{Note(60, 1)});
}

// ShowControlFor passes every device when asked for -1. Asked for a number, it passes only that
// device or the all-call 0x7F.
TEST(MidiParser, ShowControlAnswersAllCallTheChosenDeviceOrAny) {
    const TShowControl go5 = std::get<TShowControl>(Show(ShowControlCommand::Go, "1", 5));
    const TShowControl all = std::get<TShowControl>(Show(ShowControlCommand::Go, "1", 0x7F));
    EXPECT_TRUE(ShowControlFor(go5, -1));
    EXPECT_TRUE(ShowControlFor(go5, 5));
    EXPECT_FALSE(ShowControlFor(go5, 6)) << "another device";
    EXPECT_TRUE(ShowControlFor(all, 6));
}

// ---- MIDI timecode ------------------------------------------------------------------------

// The eight quarter frames of `time`, forwards, then (when asked) backwards.
std::vector<std::uint8_t> QuarterFrames(const TTimecode& time, bool backwards = false) {
    // The MTC rate code carried in the hours' top bits: 24 fps is 0, 25 is 1, 29.97 drop-frame is
    // 2 and 30 is 3.
    int rate = 0;
    switch (time.Rate) {
    case TimecodeRate::Fps24:
        rate = 0;
        break;
    case TimecodeRate::Fps25:
        rate = 1;
        break;
    case TimecodeRate::Fps2997Drop:
        rate = 2;
        break;
    case TimecodeRate::Fps30:
        rate = 3;
        break;
    }
    // Pieces 0 to 7 carry the low and then the high nibble of frames, seconds, minutes and hours;
    // piece 7 also carries the rate code in bits 1 and 2. For example, hour 1 at 25 fps gives
    // piece 7 the value 0 | 1 << 1 = 2, sent as 0x72.
    const int nibbles[8] = {
        time.Frames & 15,  time.Frames >> 4,  time.Seconds & 15, time.Seconds >> 4,
        time.Minutes & 15, time.Minutes >> 4, time.Hours & 15,   (time.Hours >> 4) | rate << 1};
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 8; ++i) {
        const int piece = backwards ? 7 - i : i;
        bytes.push_back(0xF1);
        // A quarter frame is 0xF1 followed by a byte with the piece number in its high nibble and
        // the value in its low nibble.
        bytes.push_back(static_cast<std::uint8_t>(piece << 4 | nibbles[piece]));
    }
    return bytes;
}

// Eight quarter frames span two frames, so one whole forward sequence gives a single running event
// whose time is the sent time plus two frames: 01:02:03:23 at 25 fps is read as 01:02:04:00, and
// 23:59:59:22 at 24 fps wraps to 00:00:00:00.
TEST(MidiTimecode, QuarterFramesForwardsGiveRunningTimeTwoFramesOnPerSequence) {
    struct Case {
        TTimecode sent;
        TTimecode read;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, TimecodeRate::Fps25}, {1, 2, 3, 6, TimecodeRate::Fps25}},
        {{1, 2, 3, 23, TimecodeRate::Fps25}, {1, 2, 4, 0, TimecodeRate::Fps25}},
        {{23, 59, 59, 22, TimecodeRate::Fps24}, {0, 0, 0, 0, TimecodeRate::Fps24}},
        {{10, 0, 0, 0, TimecodeRate::Fps30}, {10, 0, 0, 2, TimecodeRate::Fps30}},
        // Drop-frame: 00:00:59;28 + 2 frames skips the labels ;00 and ;01 of minute 1.
        {{0, 0, 59, 28, TimecodeRate::Fps2997Drop}, {0, 1, 0, 2, TimecodeRate::Fps2997Drop}},
        {{0, 9, 59, 29, TimecodeRate::Fps2997Drop}, {0, 10, 0, 1, TimecodeRate::Fps2997Drop}},
    };
    for (const Case& c : cases) {
        TMidiParser parser;
        const std::vector<TMidiEvent> events = Parse(QuarterFrames(c.sent), parser);
        // ASSERT ends the test when the count is wrong, so that events[0] is not read from an
        // empty vector.
        ASSERT_EQ(events.size(), 1u) << TimecodeText(c.sent);
        EXPECT_EQ(std::get<TTimecodeEvent>(events[0]), (TTimecodeEvent{c.read, true, 7}))
            << TimecodeText(c.sent);
    }
}

TEST(MidiTimecode, SequencesFollowOneAnotherAndABrokenOneWaitsForTheNext) {
    TMidiParser parser;
    const TTimecode first{0, 0, 10, 0, TimecodeRate::Fps25};
    std::vector<std::uint8_t> bytes = QuarterFrames(first);
    // The second sequence is sent at first + 2, so it is read two frames later again, as first +
    // 4.
    const std::vector<std::uint8_t> second = QuarterFrames(AddFrames(first, 2));
    bytes.insert(bytes.end(), second.begin(), second.end());
    std::vector<TMidiEvent> events = Parse(bytes, parser);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(std::get<TTimecodeEvent>(events[1]).Time, AddFrames(first, 4));

    // A piece lost: that sequence gives nothing, the next whole one does.
    std::vector<std::uint8_t> broken = QuarterFrames(first);
    // Removes bytes 6 and 7, the status and data of piece 3, so this sequence lacks one piece.
    broken.erase(broken.begin() + 6, broken.begin() + 8);
    // The same parser is used here and below: the broken sequence gives nothing, and the whole one
    // sent after it is read normally.
    EXPECT_TRUE(Parse(broken, parser).empty());
    EXPECT_EQ(Parse(QuarterFrames(first), parser).size(), 1u);
}

TEST(MidiTimecode, BackwardsAndInvalidSequencesGiveNoTime) {
    // Pieces sent from 7 down to 0 give no time.
    EXPECT_TRUE(Parse(QuarterFrames({1, 2, 3, 4, TimecodeRate::Fps25}, true)).empty());
    // Frame 25 at 25 fps, minute 61, and drop-frame's missing label 00:01:00;00.
    EXPECT_TRUE(Parse(QuarterFrames({1, 2, 3, 25, TimecodeRate::Fps25})).empty());
    EXPECT_TRUE(Parse(QuarterFrames({1, 61, 3, 4, TimecodeRate::Fps25})).empty());
    EXPECT_TRUE(Parse(QuarterFrames({0, 1, 0, 0, TimecodeRate::Fps2997Drop})).empty());
}

// Four pieces of a sequence come first, then a full-frame SysEx, then the sequence's other four
// pieces. The full frame gives the only event, with running false, and the remaining pieces,
// without their first half, give nothing.
TEST(MidiTimecode, AFullFrameLocatesAndCancelsTheSequenceUnderWay) {
    TMidiParser parser;
    std::vector<std::uint8_t> bytes = QuarterFrames({0, 0, 10, 0, TimecodeRate::Fps25});
    bytes.resize(8); // four pieces of a sequence
    // 01:30:00;02 at 29.97 drop-frame: hours byte 0 10 00001.
    const std::vector<std::uint8_t> full{0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x41, 30, 0, 2, 0xF7};
    bytes.insert(bytes.end(), full.begin(), full.end());
    const std::vector<std::uint8_t> rest = QuarterFrames({0, 0, 10, 0, TimecodeRate::Fps25});
    bytes.insert(bytes.end(), rest.begin() + 8, rest.end());
    const std::vector<TMidiEvent> events = Parse(bytes, parser);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<TTimecodeEvent>(events[0]),
              (TTimecodeEvent{{1, 30, 0, 2, TimecodeRate::Fps2997Drop}, false, 7}));

    // A full frame of an invalid time, or of the wrong length, is dropped.
    EXPECT_TRUE(Parse({0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x20, 60, 0, 0, 0xF7}).empty());
    // A full frame with one time byte instead of four is dropped for its length.
    EXPECT_TRUE(Parse({0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x20, 1, 0xF7}).empty());
}

} // namespace
