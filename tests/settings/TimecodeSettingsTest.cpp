// SPDX-License-Identifier: GPL-3.0-or-later

#include "TimecodeSettings.hpp"
#include "TIniDocument.hpp"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// The timer section stands alone in the document, so the tests can see where the timecode section
// lands and whether saving leaves the bytes as they were.
const char* const kTimer = "[Times]\nStart Time=300\n";

// Saving default settings into a document that has no timecode section adds nothing, and loading
// from it gives the defaults back.
TEST(TimecodeSettingsTest, NeverSetUpWritesNothing) {
    TIniDocument document = TIniDocument::FromBytes(kTimer);
    SaveTimecodeSettings(document, TTimecodeSettings());
    EXPECT_EQ(document.SaveToBytes(), TIniDocument::FromBytes(kTimer).SaveToBytes());
    EXPECT_EQ(LoadTimecodeSettings(document), TTimecodeSettings());
}

TEST(TimecodeSettingsTest, RoundTripsAfterTheTimersSections) {
    TTimecodeSettings set;
    set.Source = TimecodeSource::Ltc;
    set.CaptureDevice = "USB Audio CODEC Analog Stereo";
    set.Channel = 2;
    set.FreewheelFrames = 5;
    set.EndsAtTimecode = "01:04:30:00";
    TIniDocument document = TIniDocument::FromBytes(kTimer);
    SaveTimecodeSettings(document, set);
    const std::string bytes = document.SaveToBytes();
    // The comparison alone would pass if [Timecode] were missing, since find then returns npos;
    // the reload on the next line covers that case.
    EXPECT_LT(bytes.find("[Times]"), bytes.find("[Timecode]"));
    EXPECT_EQ(LoadTimecodeSettings(TIniDocument::FromBytes(bytes)), set);
    // Set back to the defaults, the section stays and says so.
    SaveTimecodeSettings(document, TTimecodeSettings());
    // Once the section exists, saving the defaults writes Source=None into it rather than leaving
    // the file as the never-set-up case does.
    EXPECT_NE(document.SaveToBytes().find("Source=None"), std::string::npos);
}

// An unknown source name falls back to None, while out-of-range numbers are brought into range
// rather than dropped.
TEST(TimecodeSettingsTest, BadValuesTakeTheDefaultOrTheirRange) {
    const TTimecodeSettings read = LoadTimecodeSettings(
        TIniDocument::FromBytes("[Timecode]\nSource=SMPTE\nChannel=-3\nFreewheel Frames=100000\n"));
    EXPECT_EQ(read.Source, TimecodeSource::None);
    EXPECT_EQ(read.Channel, 1);
    EXPECT_EQ(read.FreewheelFrames, 250);
    // The name MIDI gives TimecodeSource::Midi, so SMPTE above falls back only because no source
    // of that name is read.
    EXPECT_EQ(LoadTimecodeSettings(TIniDocument::FromBytes("[Timecode]\nSource=MIDI\n")).Source,
              TimecodeSource::Midi);
}

} // namespace
