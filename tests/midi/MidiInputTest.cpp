// SPDX-License-Identifier: GPL-3.0-or-later

// MIDI input where neither JACK nor the ALSA sequencer is there: a clear message, and nothing
// open.
#include "TMidiInput.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace quorvane;

TEST(MidiInput, WithoutAJackServerOrSequencerMidiIsNotAvailableAndSaysWhy) {
    // A server name no process runs.
    ::setenv("JACK_DEFAULT_SERVER", "quorvane-midi-nobody-runs-this", 1);
    TMidiInput input([](std::function<void()>) {}, [](const TMidiEvent&) {});
    const std::string error = input.Open("");
    if (std::filesystem::exists("/dev/snd/seq")) {
        // This machine has the ALSA sequencer: MIDI opens there.
        EXPECT_EQ(error, "");
        EXPECT_EQ(input.ApiName(), "ALSA");
        return;
    }
    EXPECT_EQ(error.rfind("MIDI is not available: ", 0), 0u) << error;
    EXPECT_FALSE(input.IsOpen());
    std::string listError;
    EXPECT_TRUE(TMidiInput::Sources(&listError).empty());
    EXPECT_EQ(listError.rfind("MIDI is not available: ", 0), 0u) << listError;
}
