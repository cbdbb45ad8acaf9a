// SPDX-License-Identifier: GPL-3.0-or-later

#include "TMidiInput.hpp"

#include "MidiParser.hpp"

#include <chrono>
#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

namespace quorvane {

namespace {

// Discards JACK's messages; JackServerRuns installs it process-wide and leaves it in place, so
// probing without a server prints nothing.
void Quiet(const char*) {}

// Whether a JACK server answers; none is started for the asking.
bool JackServerRuns() {
    jack_set_error_function(Quiet);
    jack_set_info_function(Quiet);
    jack_status_t status{};
    // JackNoStartServer makes the open fail when no server runs instead of starting one; the probe
    // client is closed at once.
    jack_client_t* client = jack_client_open("Quorvane probe", JackNoStartServer, &status);
    if (!client)
        return false;
    jack_client_close(client);
    return true;
}

bool Compiled(RtMidi::Api api) {
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    return std::find(apis.begin(), apis.end(), api) != apis.end();
}

// JACK when its server runs (RtMidi's JACK back end cannot open without one), ALSA otherwise.
RtMidi::Api ChooseApi() {
    // The JACK server is probed only when RtMidi was built with JACK.
    if (Compiled(RtMidi::UNIX_JACK) && JackServerRuns())
        return RtMidi::UNIX_JACK;
    if (Compiled(RtMidi::LINUX_ALSA))
        return RtMidi::LINUX_ALSA;
    // Neither back end is usable; Open and Sources turn this into their "not available" message.
    return RtMidi::UNSPECIFIED;
}

const char* ApiText(RtMidi::Api api) {
    // Open calls this only with JACK or ALSA, so any other value reads as ALSA.
    return api == RtMidi::UNIX_JACK ? "JACK" : "ALSA";
}

} // namespace

// One per opened RtMidiIn, each with its own parser, so bytes from one source never continue a
// message from another; Queue points at the owning TMidiInput's queue.
struct TMidiInput::TPort {
    std::unique_ptr<RtMidiIn> In;
    TMidiParser Parser;
    TMidiQueue* Queue = nullptr;

    // RtMidi's thread: one port's bytes, to its own parser.
    static void Received(double, std::vector<unsigned char>* message, void* user) {
        auto* port = static_cast<TPort*>(user);
        // RtMidi's delta time is ignored; each message is stamped with steady_clock nanoseconds
        // read on arrival.
        const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
        // The parser may emit several events per message; each goes through Push, which takes the
        // queue's lock.
        port->Parser.Feed(*message, now,
                          [port](const TMidiEvent& event) { port->Queue->Push(event); });
    }

    TPort(RtMidi::Api api, TMidiQueue& queue)
        : In(std::make_unique<RtMidiIn>(api, TMidiInput::kPortName))
        , Queue(&queue) {
        // SysEx carries show control and full frames, the timing messages carry timecode.
        In->ignoreTypes(false, false, true);
        // `this` is the callback's user pointer; the TPort lives behind a unique_ptr, so its
        // address stays fixed while m_ports grows.
        In->setCallback(&TPort::Received, this);
    }
};

TMidiInput::TMidiInput(TPoster poster, THandler handler)
    : m_queue(std::move(poster), std::move(handler)) {}

TMidiInput::~TMidiInput() {
    Close();
}

std::string TMidiInput::Open(const std::string& source) {
    // Any earlier ports go first, so a second Open replaces them rather than adding to them.
    Close();
    const RtMidi::Api api = ChooseApi();
    if (api == RtMidi::UNSPECIFIED)
        return "MIDI is not available: no JACK server runs and RtMidi was built without ALSA";
    try {
        auto port = std::make_unique<TPort>(api, m_queue);
        port->In->openVirtualPort(kPortName);
        m_ports.push_back(std::move(port));
    } catch (const RtMidiError& error) {
        // A failure while creating the virtual port leaves nothing open.
        m_ports.clear();
        return "MIDI is not available: " + error.getMessage();
    }
    // Set once the virtual port is open, so IsOpen and ApiName report it even if the source below
    // cannot be connected.
    m_api = ApiText(api);
    if (source.empty())
        return {};
    try {
        // A second client finds and connects the source; when no name matches, it is destroyed at
        // the end of this block while the virtual port stays open.
        auto port = std::make_unique<TPort>(api, m_queue);
        const unsigned int count = port->In->getPortCount();
        for (unsigned int i = 0; i < count; ++i) {
            // Names must match exactly, and the first match wins.
            if (port->In->getPortName(i) != source)
                continue;
            port->In->openPort(i, std::string(kPortName) + " in");
            m_ports.push_back(std::move(port));
            return {};
        }
    } catch (const RtMidiError& error) {
        // The virtual port opened above stays open after this error.
        return "The MIDI port \"" + source + "\" could not be opened: " + error.getMessage();
    }
    return "The MIDI port \"" + source + "\" is not there";
}

void TMidiInput::Close() {
    // RtMidi stops its thread before a port goes; nothing calls into a parser after this.
    m_ports.clear();
    m_api.clear();
}

bool TMidiInput::IsOpen() const {
    return !m_ports.empty();
}

std::string TMidiInput::ApiName() const {
    return m_api;
}

std::vector<std::string> TMidiInput::Sources(std::string* error) {
    std::vector<std::string> names;
    const RtMidi::Api api = ChooseApi();
    if (api == RtMidi::UNSPECIFIED) {
        if (error)
            *error = "MIDI is not available: no JACK server runs and RtMidi was built without ALSA";
        return names;
    }
    try {
        // A temporary client under its own name, used only for listing and closed on return.
        RtMidiIn in(api, std::string(kPortName) + " list");
        const unsigned int count = in.getPortCount();
        for (unsigned int i = 0; i < count; ++i)
            names.push_back(in.getPortName(i));
    } catch (const RtMidiError& e) {
        // Names gathered before the error are still returned.
        if (error)
            *error = "MIDI is not available: " + e.getMessage();
    }
    return names;
}

} // namespace quorvane
