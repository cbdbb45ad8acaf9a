// SPDX-License-Identifier: GPL-3.0-or-later

#include "MidiParser.hpp"

namespace quorvane {

namespace {

constexpr std::uint8_t kSysExStart = 0xF0;
constexpr std::uint8_t kSysExEnd = 0xF7;
constexpr std::uint8_t kQuarterFrame = 0xF1;
constexpr std::uint8_t kRealTime = 0xF8;
constexpr std::uint8_t kUniversalRealTime = 0x7F;
constexpr std::uint8_t kShowControl = 0x02;
constexpr std::uint8_t kTimecode = 0x01;
constexpr std::uint8_t kFullFrame = 0x01;
constexpr std::uint8_t kAllDevices = 0x7F;
// MIDI Show Control's command formats: every format, and general lighting.
constexpr std::uint8_t kAllFormats = 0x7F;
constexpr std::uint8_t kLighting = 0x01;

// The data bytes a status byte takes; 0 for the statuses the timer skips with their data.
std::size_t DataLength(std::uint8_t status) {
    switch (status & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
        return 2;
    case 0xC0:
    case 0xD0:
        return 1;
    default:
        return status == kQuarterFrame ? 1 : 0;
    }
}

// Timecode's rate as MIDI timecode codes it in two bits.
TimecodeRate RateOf(int code) {
    switch (code & 3) {
    case 0:
        return TimecodeRate::Fps24;
    case 1:
        return TimecodeRate::Fps25;
    case 2:
        return TimecodeRate::Fps2997Drop;
    default:
        return TimecodeRate::Fps30;
    }
}

} // namespace

void TMidiParser::Feed(std::span<const std::uint8_t> bytes, std::int64_t readAt,
                       const TSink& sink) {
    for (const std::uint8_t byte : bytes) {
        // Clock, start, stop and active sensing may come between any two bytes of a message.
        if (byte >= kRealTime)
            continue;
        if (byte == kSysExStart) {
            m_inSysEx = true;
            m_sysExTooLong = false;
            m_sysExLength = 0;
            m_status = 0;
            m_have = 0;
            continue;
        }
        if (byte == kSysExEnd) {
            if (m_inSysEx && !m_sysExTooLong)
                SysEx(readAt, sink);
            m_inSysEx = false;
            continue;
        }
        if (byte & 0x80) {
            // Any other status ends a SysEx that lost its end: what it held is dropped.
            m_inSysEx = false;
            m_status = DataLength(byte) > 0 ? byte : 0;
            m_have = 0;
            continue;
        }
        if (m_inSysEx) {
            if (m_sysExLength < m_sysEx.size())
                m_sysEx[m_sysExLength++] = byte;
            else
                m_sysExTooLong = true;
            continue;
        }
        if (m_status == 0)
            continue;
        m_data[m_have++] = byte;
        if (m_have < DataLength(m_status))
            continue;
        m_have = 0;
        if (m_status == kQuarterFrame) {
            // A system message: its status does not run on.
            QuarterFrame(byte, readAt, sink);
            m_status = 0;
        } else {
            ChannelMessage(sink);
        }
    }
}

void TMidiParser::ChannelMessage(const TSink& sink) {
    const int channel = (m_status & 0x0F) + 1;
    switch (m_status & 0xF0) {
    case 0x90:
        if (m_data[1] > 0)
            sink(TMidiTrigger{MidiKind::Note, m_data[0], channel});
        break;
    case 0xB0: {
        // A button sends 127 as it goes down and 0 as it comes up; the press fires. A fader sends
        // every step of its way: it fires as it passes the middle upwards, once.
        std::uint8_t& last = m_controllers[channel - 1][m_data[0] & 0x7F];
        const bool pressed = m_data[1] >= 64 && last < 64;
        last = m_data[1];
        if (pressed)
            sink(TMidiTrigger{MidiKind::ControlChange, m_data[0], channel});
        break;
    }
    case 0xC0:
        sink(TMidiTrigger{MidiKind::ProgramChange, m_data[0], channel});
        break;
    default:
        break;
    }
}

void TMidiParser::SysEx(std::int64_t readAt, const TSink& sink) {
    const std::span<const std::uint8_t> body(m_sysEx.data(), m_sysExLength);
    if (body.size() < 4 || body[0] != kUniversalRealTime)
        return;
    const int device = body[1];
    if (body[2] == kTimecode && body[3] == kFullFrame) {
        if (body.size() != 8)
            return;
        TTimecode time{body[4] & 0x1F, body[5], body[6], body[7], RateOf(body[4] >> 5)};
        if (!IsValid(time))
            return;
        // A locate: quarter frames under way belong to the time before it.
        m_nextPiece = -1;
        sink(TTimecodeEvent{time, false, readAt});
        return;
    }
    if (body[2] != kShowControl || body.size() < 5)
        return;
    if (body[3] != kAllFormats && body[3] != kLighting)
        return;
    TShowControl message;
    message.Device = device;
    switch (body[4]) {
    case 0x01:
        message.Command = ShowControlCommand::Go;
        break;
    case 0x02:
        message.Command = ShowControlCommand::Stop;
        break;
    case 0x03:
        message.Command = ShowControlCommand::Resume;
        break;
    case 0x0A:
        message.Command = ShowControlCommand::Reset;
        break;
    default:
        return;
    }
    // The cue number runs to a 0 (a cue list follows, which the timer has no use for) or to
    // the end of the message.
    std::size_t length = 0;
    for (std::size_t i = 5; i < body.size() && body[i] != 0x00; ++i) {
        const char ch = static_cast<char>(body[i]);
        if ((ch < '0' || ch > '9') && ch != '.')
            return;
        if (length == TShowControl::kLongestCue)
            return;
        message.Cue[length++] = ch;
    }
    sink(message);
}

void TMidiParser::QuarterFrame(std::uint8_t data, std::int64_t readAt, const TSink& sink) {
    const int piece = data >> 4;
    m_pieces[static_cast<std::size_t>(piece)] = data & 0x0F;
    // Only a sequence in forward order, 0 to 7, is read; a reversed one (7 to 0, timecode
    // played backwards) or one with a gap waits for the next piece 0.
    if (piece == 0) {
        m_nextPiece = 1;
        return;
    }
    if (piece != m_nextPiece) {
        m_nextPiece = -1;
        return;
    }
    if (piece < 7) {
        ++m_nextPiece;
        return;
    }
    m_nextPiece = -1;
    const auto& p = m_pieces;
    TTimecode time{(p[6] | (p[7] & 0x01) << 4), p[4] | (p[5] & 0x03) << 4,
                   p[2] | (p[3] & 0x03) << 4, p[0] | (p[1] & 0x01) << 4, RateOf(p[7] >> 1)};
    if (!IsValid(time))
        return;
    // The sequence carries the frame at its first piece and takes two frames to send.
    sink(TTimecodeEvent{AddFrames(time, 2), true, readAt});
}

bool ShowControlFor(const TShowControl& message, int device) {
    return device < 0 || message.Device == kAllDevices || message.Device == device;
}

} // namespace quorvane
