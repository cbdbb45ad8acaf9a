// SPDX-License-Identifier: GPL-3.0-or-later

#include "Timecode.hpp"

#include <gtest/gtest.h>
#include <string>

namespace quorvane {
namespace {

using R = TimecodeRate;

struct TFrameCase {
    const char* Name;
    TTimecode Time;
    std::int64_t Frame;
};

// Drop-frame's skipped labels are where the arithmetic goes wrong: the minute boundaries that
// drop, the tenth minute that does not, and the end of the day.
const TFrameCase kFrameCases[] = {
    {"zero is frame zero", {0, 0, 0, 0, R::Fps25}, 0},
    {"an hour at 25", {1, 0, 0, 0, R::Fps25}, 90000},
    {"an hour at 24", {1, 0, 0, 0, R::Fps24}, 86400},
    {"the last frame of the day at 30", {23, 59, 59, 29, R::Fps30}, 30 * 86400 - 1},
    {"drop-frame's last label before the first minute", {0, 0, 59, 29, R::Fps2997Drop}, 1799},
    {"drop-frame's first minute starts at label 02", {0, 1, 0, 2, R::Fps2997Drop}, 1800},
    {"drop-frame's tenth minute keeps label 00", {0, 10, 0, 0, R::Fps2997Drop}, 17982},
    {"drop-frame's eleventh minute drops again", {0, 11, 0, 2, R::Fps2997Drop}, 17982 + 1800},
    {"drop-frame's hour is 107892 frames", {1, 0, 0, 0, R::Fps2997Drop}, 107892},
    {"drop-frame's last frame of the day", {23, 59, 59, 29, R::Fps2997Drop}, 107892 * 24 - 1},
};

// Each case is checked both ways, label to count and count back to label. An hour at 25 is 25 ×
// 3600 = 90000 frames. In drop-frame, the first minute keeps all 60 × 30 = 1800 labels. Each of
// the next nine minutes loses two labels, giving 1798. Ten minutes are then 1800 + 9 × 1798 =
// 17982 frames, and an hour is 6 × 17982 = 107892.
TEST(TimecodeTest, FrameNumbersCountFramesAndBack) {
    for (const TFrameCase& c : kFrameCases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(IsValid(c.Time));
        EXPECT_EQ(FrameNumber(c.Time), c.Frame);
        EXPECT_EQ(TimecodeAt(c.Frame, c.Time.Rate), c.Time);
    }
}

// Each frame of the hour must give a valid label that maps back to that same frame. So no frame
// lands on a skipped label, and no two frames share one. The last frame, 107891, must then be the
// hour's last label.
TEST(TimecodeTest, EveryDropFrameOfAnHourRoundTripsAndSkipsOnlyItsLabels) {
    TTimecode previous = TimecodeAt(0, R::Fps2997Drop);
    for (std::int64_t frame = 1; frame < 107892; ++frame) {
        const TTimecode time = TimecodeAt(frame, R::Fps2997Drop);
        ASSERT_TRUE(IsValid(time)) << frame;
        ASSERT_EQ(FrameNumber(time), frame);
        previous = time;
    }
    EXPECT_EQ(TimecodeText(previous), "00:59:59;29");
}

// A day at 25 has 25 × 86400 frames. One past the last frame wraps to zero, and one before zero
// wraps to the last frame.
TEST(TimecodeTest, AddingWrapsRoundTheDay) {
    EXPECT_EQ(AddFrames({23, 59, 59, 24, R::Fps25}, 1), (TTimecode{0, 0, 0, 0, R::Fps25}));
    EXPECT_EQ(AddFrames({0, 0, 0, 0, R::Fps25}, -1), (TTimecode{23, 59, 59, 24, R::Fps25}));
}

// 4 min 30 s apart is 270 s. The sign follows the order of the arguments, so the earlier label
// second gives a negative count.
TEST(TimecodeTest, SecondsBetweenFollowTheRealRate) {
    EXPECT_DOUBLE_EQ(SecondsBetween({1, 0, 0, 0, R::Fps25}, {1, 4, 30, 0, R::Fps25}), 270.0);
    EXPECT_DOUBLE_EQ(SecondsBetween({1, 4, 30, 0, R::Fps25}, {1, 0, 0, 0, R::Fps25}), -270.0);
    // An hour of drop-frame labels is an hour of the wall clock, to 3.6 ms.
    EXPECT_NEAR(SecondsBetween({0, 0, 0, 0, R::Fps2997Drop}, {1, 0, 0, 0, R::Fps2997Drop}), 3600.0,
                0.004);
}

// A Time of nullopt means the text must be refused at that rate.
struct TParseCase {
    const char* Text;
    R Rate;
    std::optional<TTimecode> Time;
};

// The rate comes from the argument, not from the separator: a dot or a semicolon before the frames
// is read at whatever rate is given. Refused texts include one-digit hours, three fields, dashes,
// hour 24 and a frame beyond the rate.
TEST(TimecodeTest, ParsesWhatDesksPrintAndRefusesTheRest) {
    const TParseCase cases[] = {
        {"01:04:30:00", R::Fps25, TTimecode{1, 4, 30, 0, R::Fps25}},
        {" 01:04:30;12 ", R::Fps2997Drop, TTimecode{1, 4, 30, 12, R::Fps2997Drop}},
        {"01:04:30.12", R::Fps30, TTimecode{1, 4, 30, 12, R::Fps30}},
        {"01:04:30:24", R::Fps24, std::nullopt},       // a frame the rate does not have
        {"00:01:00;00", R::Fps2997Drop, std::nullopt}, // a label drop-frame skips
        {"00:10:00;00", R::Fps2997Drop, TTimecode{0, 10, 0, 0, R::Fps2997Drop}},
        {"24:00:00:00", R::Fps25, std::nullopt},
        {"1:04:30:00", R::Fps25, std::nullopt},
        {"01:04:30", R::Fps25, std::nullopt},
        {"01-04-30-00", R::Fps25, std::nullopt},
        {"", R::Fps25, std::nullopt},
    };
    for (const TParseCase& c : cases)
        EXPECT_EQ(ParseTimecode(c.Text, c.Rate), c.Time) << c.Text;
    // Drop-frame is printed with a semicolon before the frames; other rates use colons throughout.
    EXPECT_EQ(TimecodeText({1, 4, 30, 0, R::Fps25}), "01:04:30:00");
    EXPECT_EQ(TimecodeText({1, 4, 30, 2, R::Fps2997Drop}), "01:04:30;02");
}

} // namespace
} // namespace quorvane
