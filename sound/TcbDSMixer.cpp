// SPDX-License-Identifier: GPL-3.0-or-later

#include "TcbDSMixer.hpp"

#include "TcbDSMixerChannel.hpp"
#include "TcbSoundDevice.hpp"

#include <algorithm>

namespace quorvane {

// Delegates to the two-argument constructor with the SDL output, so both constructors fill the
// device lists the same way.
TcbDSMixer::TcbDSMixer(TcbPoster poster)
    : TcbDSMixer(std::move(poster), MakeSdlAudioOutput()) {}

TcbDSMixer::TcbDSMixer(TcbPoster poster, std::unique_ptr<IAudioOutput> output)
    : m_poster(std::move(poster))
    , m_output(std::move(output)) {
    // The device lists are filled only here, from what the output offers at construction, and stay
    // parallel: the description at index i belongs to the id at index i.
    for (const TAudioDeviceInfo& device : m_output->Devices()) {
        m_deviceDescriptions.push_back(device.Description);
        m_deviceIds.push_back(device.Id);
    }
}

TcbDSMixer::~TcbDSMixer() {
    // Closing first releases every channel's buffer while the output still exists; only then are
    // the channels destroyed, last created first.
    CloseDevice();
    while (!m_channels.empty()) {
        m_channels.pop_back();
    }
}

TcbDSMixerChannel& TcbDSMixer::CreateChannel() {
    m_channels.push_back(std::unique_ptr<TcbDSMixerChannel>(new TcbDSMixerChannel(*this)));
    return *m_channels.back();
}

void TcbDSMixer::FreeChannel(TcbDSMixerChannel& channel) {
    // Matches by address, so a channel not in the list, such as one already freed, is ignored.
    const auto found = std::find_if(m_channels.begin(), m_channels.end(),
                                    [&](const auto& c) { return c.get() == &channel; });
    if (found != m_channels.end()) {
        // Out of the list before it goes, as a channel being freed is no longer registered.
        std::unique_ptr<TcbDSMixerChannel> freed = std::move(*found);
        m_channels.erase(found);
    }
}

void TcbDSMixer::SetFrequency(std::int32_t hertz) {
    // For example, 44100 stays 44100, 50 becomes 100 and 200000 becomes 100000.
    m_frequency = std::clamp(hertz, 100, 100000);
}

void TcbDSMixer::SetSpeakerConfig(std::uint32_t config) {
    if (m_device) {
        DXCheck(m_output->SetSpeakerConfig(config));
    }
    m_speakerConfig = config;
}

void TcbDSMixer::OpenDevice() {
    if (m_device) {
        return;
    }
    if (m_deviceIds.empty()) {
        // With no devices offered there is nothing to open, so this raises the no-driver code.
        DXCheck(kDSErrNoDriver);
    }
    // The bit depth comes from the enum's value: bs8Bit (0) gives 8 << 0 = 8, and bs16Bit (1)
    // gives 8 << 1 = 16.
    const TAudioSpec wanted{static_cast<std::uint32_t>(m_frequency),
                            static_cast<std::uint16_t>(Stereo ? 2 : 1),
                            static_cast<std::uint16_t>(8 << static_cast<int>(BitsPerSample))};
    auto device = std::make_unique<TcbSoundDevice>(*m_output);
    TAudioSpec obtained;
    // At the normal level no format is asked for, and the output chooses. The first id, the
    // default device, is always used.
    DXCheck(m_output->Open(m_deviceIds.front(), Level == TacahLevel::lNormal ? nullptr : &wanted,
                           obtained, *device));
    device->SetFormat(obtained);
    // m_device is set only after Open has succeeded, so a failed open leaves DeviceOpen false.
    m_device = std::move(device);
    DeviceChanged();
    if (Level != TacahLevel::lNormal) {
        Stereo = obtained.Channels == 2;
        // Maps the obtained width back to the enum: 16 / 16 = 1 gives bs16Bit, and 8 / 16 = 0
        // gives bs8Bit.
        BitsPerSample = static_cast<TacahBitsPerSample>(obtained.BitsPerSample / 16);
        m_frequency = static_cast<std::int32_t>(obtained.Frequency);
    }
    DXCheck(m_output->SetSpeakerConfig(m_speakerConfig));
    m_output->Start();
}

void TcbDSMixer::CloseDevice() {
    if (!m_device) {
        return;
    }
    // Each channel's buffer is released before the output closes, and each channel is left stopped
    // and unprimed.
    for (const auto& channel : m_channels) {
        channel->ReleaseBuffer();
    }
    m_output->Close();
    m_device.reset();
    DeviceChanged();
}

TcbSoundDevice& TcbDSMixer::GetDevice() {
    // A removed device is closed, which releases every channel's buffer, and is then reopened by
    // the next call.
    if (m_device && m_output->Removed()) {
        CloseDevice();
    }
    OpenDevice();
    return *m_device;
}

void TcbDSMixer::Post(std::function<void()> handler) const {
    if (m_poster) {
        m_poster(std::move(handler));
    }
}

} // namespace quorvane
