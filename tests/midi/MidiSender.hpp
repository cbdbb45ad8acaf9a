// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Another program's MIDI output: a JACK client of its own connected to the program's virtual
// port "Quorvane". JACK makes a new connection live at a later cycle, and what is sent before
// that is lost; Connect therefore sends marked notes until the program has seen the last of
// them, so that nothing sent afterwards can be lost or mistaken for a marker.

#include "TMidiControl.hpp"

#include <QCoreApplication>
#include <chrono>
#include <memory>
#include <optional>
#include <rtmidi/RtMidi.h>
#include <string>
#include <vector>

namespace quorvane::testing {

class MidiSender {
public:
    // Connects and waits until `midi` hears it. Returns why not, empty when it does.
    std::string Connect(TMidiControl& midi) {
        m_out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "Sender");
        bool found = false;
        for (unsigned int i = 0; i < m_out->getPortCount() && !found; ++i)
            if (m_out->getPortName(i) == "Quorvane:Quorvane") {
                m_out->openPort(i, "out");
                found = true;
            }
        if (!found)
            return "no port \"Quorvane:Quorvane\"";
        // The marker notes go to a learner, never to a command.
        std::optional<int> heard;
        midi.Learn([&heard](const TMidiTrigger& trigger) { heard = trigger.Number; });
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(15);
        int sent = -1;
        while (Clock::now() < deadline) {
            if (!heard) {
                sent = (sent + 1) % 128;
                Send({0x9F, static_cast<unsigned char>(sent), 1});
            }
            const Clock::time_point wait = Clock::now() + std::chrono::milliseconds(20);
            while (Clock::now() < wait && heard != sent)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (heard == sent) {
                midi.StopLearning();
                return {};
            }
        }
        midi.StopLearning();
        return "the program did not hear the sender within 15 seconds";
    }

    void Send(std::vector<unsigned char> bytes) { m_out->sendMessage(&bytes); }
    void Close() { m_out.reset(); }

private:
    std::unique_ptr<RtMidiOut> m_out;
};

} // namespace quorvane::testing
