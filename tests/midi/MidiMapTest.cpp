// SPDX-License-Identifier: GPL-3.0-or-later

// The bindings' text in the settings file and which command a message fires.
#include "MidiMap.hpp"
#include "MidiSettings.hpp"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Each case is checked both ways: ParseBinding must read the text to the binding with an empty
// error, and BindingText must write that binding back as exactly the same text, with channel 0
// read and written as "any".
TEST(MidiBinding, TextFormsReadBackAsWritten) {
    const struct {
        const char* text;
        TMidiBinding binding;
    } cases[] = {
        {"note 60 ch 1", {MidiKind::Note, 60, 1}},
        {"cc 20 any", {MidiKind::ControlChange, 20, 0}},
        {"program 0 ch 16", {MidiKind::ProgramChange, 0, 16}},
        {"note 127 any", {MidiKind::Note, 127, 0}},
    };
    for (const auto& c : cases) {
        const TBindingReading reading = ParseBinding(c.text);
        EXPECT_EQ(reading.Binding, c.binding) << c.text;
        EXPECT_EQ(reading.Error, "") << c.text;
        EXPECT_EQ(BindingText(c.binding), c.text);
    }
    // Extra blanks around and between the words are accepted on reading, while the written forms
    // checked above have single spaces only.
    EXPECT_EQ(ParseBinding("  note   60  ch 1 ").Binding, (TMidiBinding{MidiKind::Note, 60, 1}));
    EXPECT_EQ(BindingText(std::nullopt), "");
    // Blanks alone give no binding and no error, unlike the bad texts of the next test, which give
    // a message.
    const TBindingReading empty = ParseBinding("  ");
    EXPECT_FALSE(empty.Binding);
    EXPECT_EQ(empty.Error, "") << "empty is unmapped, not an error";
}

// Every text here must give no binding and an error that quotes it whole: numbers past 127, signs,
// leading zeros, channels 0 and 17, missing or extra words, an unknown or uppercase kind, and a
// number too large for any integer type.
TEST(MidiBinding, BadTextIsUnmappedWithAMessage) {
    for (const char* text :
         {"note", "note 128 ch 1", "note -1 ch 1", "note +5 ch 1", "note 60", "note 60 ch 0",
          "note 60 ch 17", "note 60 ch", "note 60 any more", "note 60 ch 1 2", "aftertouch 1 any",
          "NOTE 60 ch 1", "note 6x ch 1", "note 0060 ch 1", "note 60 channel 1",
          "note 99999999999999999999 any"}) {
        const TBindingReading reading = ParseBinding(text);
        EXPECT_FALSE(reading.Binding) << text;
        EXPECT_NE(reading.Error.find(text), std::string::npos) << text << ": " << reading.Error;
    }
}

// Find matches kind, number and channel together, and a bound channel of 0 matches every channel:
// the Pause binding (CC 60, channel 0) fires for channel 9, while Run (note 60, channel 1) does
// not fire for channel 2.
TEST(MidiMap, TriggersFireTheirCommandsOnTheirChannel) {
    TMidiMap map;
    map[MidiCommand::Run] = TMidiBinding{MidiKind::Note, 60, 1};
    map[MidiCommand::Pause] = TMidiBinding{MidiKind::ControlChange, 60, 0};
    map[MidiCommand::Blackout] = TMidiBinding{MidiKind::Note, 61, 2};
    using F = TMidiMap::TFired;
    EXPECT_EQ(map.Find({MidiKind::Note, 60, 1}), F{MidiCommand::Run});
    EXPECT_EQ(map.Find({MidiKind::Note, 60, 2}), std::nullopt) << "another channel";
    EXPECT_EQ(map.Find({MidiKind::ControlChange, 60, 9}), F{MidiCommand::Pause}) << "any channel";
    EXPECT_EQ(map.Find({MidiKind::ProgramChange, 60, 1}), std::nullopt) << "another kind";
    EXPECT_EQ(map.Find({MidiKind::Note, 61, 2}), F{MidiCommand::Blackout});
    EXPECT_EQ(map.Find({MidiKind::Note, 62, 1}), std::nullopt);
}

// LoadCue's binding is the start of a range: a message of its kind and channel whose number n is
// at or above the bound number b fires LoadCue with cue n - b + 1, so program 127 under a binding
// of program 0 gives cue 128.
TEST(MidiMap, LoadCueTakesARangeFromItsNumberAndYieldsToExactBindings) {
    TMidiMap map;
    map[MidiCommand::LoadCue] = TMidiBinding{MidiKind::ProgramChange, 0, 0};
    using F = TMidiMap::TFired;
    EXPECT_EQ(map.Find({MidiKind::ProgramChange, 0, 16}), (F{MidiCommand::LoadCue, 1}));
    EXPECT_EQ(map.Find({MidiKind::ProgramChange, 1, 1}), (F{MidiCommand::LoadCue, 2}));
    EXPECT_EQ(map.Find({MidiKind::ProgramChange, 127, 1}), (F{MidiCommand::LoadCue, 128}));

    // Rebound to note 36 on channel 10, note 37 gives cue 2 and note 35 nothing; note 40 lies
    // inside the range yet fires Run, because an exact binding comes before the range.
    map[MidiCommand::LoadCue] = TMidiBinding{MidiKind::Note, 36, 10};
    map[MidiCommand::Run] = TMidiBinding{MidiKind::Note, 40, 10};
    EXPECT_EQ(map.Find({MidiKind::Note, 36, 10}), (F{MidiCommand::LoadCue, 1}));
    EXPECT_EQ(map.Find({MidiKind::Note, 37, 10}), (F{MidiCommand::LoadCue, 2}));
    EXPECT_EQ(map.Find({MidiKind::Note, 35, 10}), std::nullopt) << "below the range";
    EXPECT_EQ(map.Find({MidiKind::Note, 37, 1}), std::nullopt) << "another channel";
    EXPECT_EQ(map.Find({MidiKind::Note, 40, 10}), F{MidiCommand::Run});
}

// The caption of command i must equal the settings key at index i, so the keys must stay in the
// order of the MidiCommand values.
TEST(MidiMap, CommandCaptionsAreTheSettingsKeys) {
    ASSERT_EQ(kMidiBindingKeys.size(), kMidiCommandCount);
    for (std::size_t i = 0; i < kMidiCommandCount; ++i)
        EXPECT_EQ(MidiCommandCaption(static_cast<MidiCommand>(i)), kMidiBindingKeys[i]);
}

} // namespace
