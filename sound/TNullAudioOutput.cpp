// SPDX-License-Identifier: GPL-3.0-or-later

#include "TNullAudioOutput.hpp"

#include "EDirectXError.hpp"

#include <cstring>

namespace quorvane {

// m_spec starts as the own format, so Spec() answers something sensible before the first Open.
TNullAudioOutput::TNullAudioOutput(TAudioSpec own, bool takesWantedFormat)
    : m_own(own)
    , m_takesWanted(takesWantedFormat)
    , m_spec(own) {}

std::vector<TAudioDeviceInfo> TNullAudioOutput::Devices() {
    // The empty id stands for the default device, and "null" is a second entry that Open treats
    // just the same.
    return {{"Default output device", ""}, {"Null output", "null"}};
}

std::int32_t TNullAudioOutput::Open(const std::string&, const TAudioSpec* wanted,
                                    TAudioSpec& obtained, IAudioRenderer& renderer) {
    // A second Open is refused until Close, and the earlier renderer stays in place.
    if (m_open) {
        return kDSErrInvalidCall;
    }
    std::lock_guard lock(m_renderLock);
    // The wanted format is honoured only when the output was built to take it. Otherwise, or when
    // none is given, the own format is reported back.
    m_spec = wanted != nullptr && m_takesWanted ? *wanted : m_own;
    obtained = m_spec;
    m_renderer = &renderer;
    m_started = false;
    m_removed = false;
    m_open = true;
    // Counts successful opens only, so tests can see reopen attempts after a removal.
    ++m_openCount;
    return kDSOk;
}

void TNullAudioOutput::Start() {
    std::lock_guard lock(m_renderLock);
    // Start before Open leaves the output stopped, and Pump keeps writing silence.
    m_started = m_open;
}

void TNullAudioOutput::Close() {
    std::lock_guard lock(m_renderLock);
    m_open = false;
    m_started = false;
    m_renderer = nullptr;
}

std::int32_t TNullAudioOutput::SetSpeakerConfig(std::uint32_t config) {
    return IsValidSpeakerConfig(config) ? kDSOk : kDSErrInvalidParam;
}

void TNullAudioOutput::LockRenderer() {
    m_renderLock.lock();
}

void TNullAudioOutput::UnlockRenderer() {
    m_renderLock.unlock();
}

bool TNullAudioOutput::Removed() {
    // A removal stops counting once the output is closed. Open clears it again.
    return m_open && m_removed;
}

void TNullAudioOutput::Pump(std::uint8_t* out, std::uint32_t bytes) {
    std::lock_guard lock(m_renderLock);
    if (m_started && !m_removed) {
        m_renderer->Render(out, bytes);
    } else {
        // For 8-bit samples, 0x80 is the midpoint and so silence. Wider formats are signed, where
        // zero bytes are silence.
        std::memset(out, m_spec.BitsPerSample == 8 ? 0x80 : 0, bytes);
    }
}

} // namespace quorvane
