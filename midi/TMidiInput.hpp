// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "MidiQueue.hpp"

#include <memory>
#include <string>
#include <vector>

namespace quorvane {

// The program's MIDI input over RtMidi: a virtual input port named "Quorvane" that other
// programs connect to, and optionally a connection to a port another program offers. It reads
// through JACK while a JACK server runs and through ALSA otherwise. Nothing opens before `Open`.
//
// Threads: created, opened, closed and destroyed on the UI thread. RtMidi delivers the bytes on
// its own thread, where each port's parser reads them; the events reach the handler on the UI
// thread through a bounded TMidiQueue.
class TMidiInput {
public:
    using TPoster = TMidiQueue::TPoster;
    using THandler = TMidiQueue::THandler;

    static constexpr const char* kPortName = "Quorvane";

    TMidiInput(TPoster poster, THandler handler);
    ~TMidiInput();
    TMidiInput(const TMidiInput&) = delete;
    TMidiInput& operator=(const TMidiInput&) = delete;

    // Opens the virtual port and, unless `source` is empty, connects to the port of that name.
    // Returns what the operator should know: empty when all opened, "MIDI is not available: …"
    // when nothing could, or why the source is not connected while the virtual port is open.
    std::string Open(const std::string& source);
    void Close();
    bool IsOpen() const;
    // "JACK" or "ALSA" while open; empty while closed.
    std::string ApiName() const;
    // The ports other programs offer for reading, by name; `error` tells why none could be
    // listed.
    static std::vector<std::string> Sources(std::string* error = nullptr);
    std::uint64_t Dropped() const { return m_queue.Dropped(); }

private:
    struct TPort;

    TMidiQueue m_queue;
    std::vector<std::unique_ptr<TPort>> m_ports;
    std::string m_api;
};

} // namespace quorvane
