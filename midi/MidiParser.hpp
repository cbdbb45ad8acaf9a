// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "MidiMessage.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace quorvane {

// Turns a stream of raw MIDI bytes into the events the timer acts on: note on (a velocity of 0
// is a note off and ignored), a control change of 64 or more, a program change, MIDI Show
// Control's GO, STOP, RESUME and RESET, MIDI timecode's quarter frames and full frames. Running
// status, real-time bytes between the bytes of a message and SysEx longer than any the timer
// reads are handled; anything malformed is skipped without a trace.
//
// One parser reads one stream, on the thread that delivers it; it never allocates.
class TMidiParser {
public:
    using TSink = std::function<void(const TMidiEvent&)>;

    // The longest SysEx read whole; longer ones are skipped.
    static constexpr std::size_t kLongestSysEx = 64;

    // Parses `bytes`, which arrived at `readAt` (steady clock, nanoseconds), and hands each
    // complete event to `sink`. A message may be split over several calls.
    void Feed(std::span<const std::uint8_t> bytes, std::int64_t readAt, const TSink& sink);

private:
    void ChannelMessage(const TSink& sink);
    void SysEx(std::int64_t readAt, const TSink& sink);
    void QuarterFrame(std::uint8_t data, std::int64_t readAt, const TSink& sink);

    std::uint8_t m_status = 0; // the running status; 0 while data bytes have no status
    std::array<std::uint8_t, 2> m_data{};
    std::size_t m_have = 0;
    // The last value of every controller on every channel: a control change fires as it rises
    // to the press, so that a fader pushed past the middle fires once, not with every step.
    std::array<std::array<std::uint8_t, 128>, 16> m_controllers{};

    bool m_inSysEx = false;
    bool m_sysExTooLong = false;
    std::array<std::uint8_t, kLongestSysEx> m_sysEx{};
    std::size_t m_sysExLength = 0;

    // The quarter-frame pieces of the sequence in progress; the next piece expected, or -1
    // while waiting for a piece 0 to start one.
    std::array<std::uint8_t, 8> m_pieces{};
    int m_nextPiece = -1;
};

// Whether a show-control message is for this timer: sent to every device, or to `device` (any
// device when it is negative).
bool ShowControlFor(const TShowControl& message, int device);

} // namespace quorvane
