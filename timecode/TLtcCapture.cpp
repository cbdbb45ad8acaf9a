// SPDX-License-Identifier: GPL-3.0-or-later

#include "TLtcCapture.hpp"

#include "TLtcDecoder.hpp"

#include <SDL2/SDL.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <semaphore>
#include <span>
#include <thread>

namespace quorvane {

namespace {

// 240 frames are 5 ms at 48 kHz: the capture buffer is the floor of the latency from a
// frame's end to its event, and LTC needs no more.
constexpr Uint16 kCallbackFrames = 240;
// The ring holds about a second of blocks, far more than a worker ever lags.
constexpr int kRingSeconds = 1;
// How often an idle worker looks whether the device is still there.
constexpr std::chrono::milliseconds kIdleCheck{100};

std::int64_t SteadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What the worker hands to the UI thread: the newest event and the first error. Shared with
// the posted deliveries, which may run after the capture that posted them is gone; Closed
// keeps them from delivering then.
struct TMailbox {
    std::mutex Mutex;
    std::optional<TTimecodeEvent> Newest;
    std::optional<std::string> Error;
    bool Posted = false;
    bool Closed = false;
    TTimecodeSink OnTimecode;
    TErrorSink OnError;
};

void Deliver(const std::shared_ptr<TMailbox>& mailbox) {
    std::optional<TTimecodeEvent> event;
    std::optional<std::string> error;
    {
        const std::lock_guard lock(mailbox->Mutex);
        mailbox->Posted = false;
        if (mailbox->Closed) {
            return;
        }
        event.swap(mailbox->Newest);
        error.swap(mailbox->Error);
    }
    // Outside the lock: a sink may stop the capture.
    if (event && mailbox->OnTimecode) {
        mailbox->OnTimecode(*event);
    }
    if (error && mailbox->OnError) {
        mailbox->OnError(*error);
    }
}

} // namespace

std::vector<std::string> LtcCaptureDeviceNames() {
    std::vector<std::string> names;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return names;
    }
    const int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i) {
        if (const char* name = SDL_GetAudioDeviceName(i, 1)) {
            names.emplace_back(name);
        }
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

// One open device with its ring and worker. Threads: Callback on SDL's audio thread is the
// ring's only producer; Work on the worker thread its only consumer and the decoder's only user.
class TLtcCapture::TSession {
public:
    TSession(std::shared_ptr<TMailbox> mailbox, TUiPoster poster)
        : m_mailbox(std::move(mailbox))
        , m_poster(std::move(poster)) {}

    ~TSession() {
        // The device first, so that no callback runs while the worker winds down.
        if (m_device != 0) {
            SDL_CloseAudioDevice(m_device);
        }
        if (m_worker.joinable()) {
            m_stopping.store(true, std::memory_order_release);
            m_ready.release();
            m_worker.join();
        }
    }

    std::string Open(const std::string& device, int channel) {
        if (channel < 1 || channel > 255) {
            return "Channel " + std::to_string(channel) + " is not an input channel";
        }
        if (device.empty() && SDL_GetNumAudioDevices(1) == 0) {
            return "No audio input device";
        }
        SDL_AudioSpec want{};
        want.freq = 48000;
        want.format = AUDIO_F32SYS;
        want.channels = static_cast<Uint8>(channel);
        want.samples = kCallbackFrames;
        want.callback = &TSession::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // The device's own rate and channel count are taken as they are: LTC decodes at any
        // rate, and converting would only add latency.
        m_device =
            SDL_OpenAudioDevice(device.empty() ? nullptr : device.c_str(), 1, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        if (m_device == 0) {
            const std::string error = SDL_GetError();
            return error.empty() ? "The audio input device cannot be opened" : error;
        }
        if (have.channels < channel) {
            return "The audio input has " + std::to_string(have.channels) +
                   (have.channels == 1 ? " channel" : " channels") + ", not channel " +
                   std::to_string(channel);
        }
        m_channel = channel - 1;
        m_channels = have.channels;
        m_sampleRate = have.freq;
        m_blockFrames = std::max<int>(have.samples, 1);
        m_slots = std::max(8, kRingSeconds * have.freq / m_blockFrames);
        m_blocks.resize(static_cast<std::size_t>(m_slots));
        m_samples.resize(static_cast<std::size_t>(m_slots) *
                         static_cast<std::size_t>(m_blockFrames));
        m_decoder = std::make_unique<TLtcDecoder>(
            have.freq, [this](const TTimecodeEvent& event) { Post(event); });
        m_worker = std::thread([this] { Work(); });
        SDL_PauseAudioDevice(m_device, 0);
        return {};
    }

    // Deliveries already posted find the mailbox closed and do nothing.
    void Close() {
        const std::lock_guard lock(m_mailbox->Mutex);
        m_mailbox->Closed = true;
    }

    std::uint64_t FramesDecoded() const { return m_frames.load(std::memory_order_relaxed); }
    std::uint64_t BlocksDropped() const { return m_dropped.load(std::memory_order_relaxed); }

private:
    struct TBlock {
        std::int64_t Position = 0;
        std::int64_t EndedAt = 0;
        int Count = 0;
    };

    static void Callback(void* userdata, Uint8* stream, int length) {
        static_cast<TSession*>(userdata)->Capture(reinterpret_cast<const float*>(stream),
                                                  length / static_cast<int>(sizeof(float)));
    }

    // SDL's audio thread: no allocation, no lock.
    void Capture(const float* samples, int sampleCount) {
        const std::int64_t now = SteadyNow();
        const int frames = sampleCount / m_channels;
        const std::uint64_t tail = m_tail.load(std::memory_order_acquire);
        std::uint64_t head = m_head.load(std::memory_order_relaxed);
        for (int first = 0; first < frames; first += m_blockFrames) {
            const int count = std::min(m_blockFrames, frames - first);
            const std::int64_t position = m_position;
            m_position += count;
            if (head - tail >= static_cast<std::uint64_t>(m_slots)) {
                m_dropped.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            const std::size_t slot = head % static_cast<std::uint64_t>(m_slots);
            float* out = &m_samples[slot * static_cast<std::size_t>(m_blockFrames)];
            const float* in = samples + static_cast<std::ptrdiff_t>(first) * m_channels + m_channel;
            for (int i = 0; i < count; ++i) {
                out[i] = in[static_cast<std::ptrdiff_t>(i) * m_channels];
            }
            const int after = frames - first - count;
            m_blocks[slot] = {position, now - std::int64_t{after} * 1'000'000'000 / m_sampleRate,
                              count};
            ++head;
        }
        m_head.store(head, std::memory_order_release);
        m_ready.release();
    }

    void Work() {
        for (;;) {
            const bool woken = m_ready.try_acquire_for(kIdleCheck);
            const std::uint64_t head = m_head.load(std::memory_order_acquire);
            std::uint64_t tail = m_tail.load(std::memory_order_relaxed);
            for (; tail != head; ++tail) {
                const TBlock& block = m_blocks[tail % static_cast<std::uint64_t>(m_slots)];
                const std::size_t slot = tail % static_cast<std::uint64_t>(m_slots);
                m_decoder->Write(std::span<const float>(
                                     &m_samples[slot * static_cast<std::size_t>(m_blockFrames)],
                                     static_cast<std::size_t>(block.Count)),
                                 block.Position, block.EndedAt);
                m_tail.store(tail + 1, std::memory_order_release);
            }
            if (m_stopping.load(std::memory_order_acquire)) {
                return;
            }
            // SDL stops calling back when the device goes away (unplugged, its server gone)
            // and marks it stopped; the operator hears of it once.
            if (!woken && SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_STOPPED) {
                PostError("The audio input device was disconnected");
                return;
            }
        }
    }

    void Post(const TTimecodeEvent& event) {
        m_frames.fetch_add(1, std::memory_order_relaxed);
        bool post = false;
        {
            const std::lock_guard lock(m_mailbox->Mutex);
            m_mailbox->Newest = event;
            post = !m_mailbox->Posted && !m_mailbox->Closed;
            m_mailbox->Posted = m_mailbox->Posted || post;
        }
        if (post) {
            m_poster([mailbox = m_mailbox] { Deliver(mailbox); });
        }
    }

    void PostError(const std::string& error) {
        bool post = false;
        {
            const std::lock_guard lock(m_mailbox->Mutex);
            m_mailbox->Error = error;
            post = !m_mailbox->Posted && !m_mailbox->Closed;
            m_mailbox->Posted = m_mailbox->Posted || post;
        }
        if (post) {
            m_poster([mailbox = m_mailbox] { Deliver(mailbox); });
        }
    }

    std::shared_ptr<TMailbox> m_mailbox;
    TUiPoster m_poster;
    SDL_AudioDeviceID m_device = 0;
    int m_channel = 0;
    int m_channels = 1;
    int m_sampleRate = 48000;
    int m_blockFrames = 1;
    int m_slots = 0;
    std::vector<TBlock> m_blocks;
    std::vector<float> m_samples;
    // Written by the callback only.
    std::int64_t m_position = 0;
    std::atomic<std::uint64_t> m_head{0};
    std::atomic<std::uint64_t> m_tail{0};
    std::counting_semaphore<> m_ready{0};
    std::atomic<bool> m_stopping{false};
    std::atomic<std::uint64_t> m_frames{0};
    std::atomic<std::uint64_t> m_dropped{0};
    std::unique_ptr<TLtcDecoder> m_decoder;
    std::thread m_worker;
};

TLtcCapture::TLtcCapture(TUiPoster poster, TTimecodeSink onTimecode, TErrorSink onError)
    : m_poster(std::move(poster))
    , m_onTimecode(std::move(onTimecode))
    , m_onError(std::move(onError)) {}

TLtcCapture::~TLtcCapture() {
    Stop();
}

std::string TLtcCapture::Start(const std::string& device, int channel) {
    Stop();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        const std::string error = SDL_GetError();
        return error.empty() ? "No audio input device" : error;
    }
    auto mailbox = std::make_shared<TMailbox>();
    mailbox->OnTimecode = m_onTimecode;
    mailbox->OnError = m_onError;
    auto session = std::make_unique<TSession>(mailbox, m_poster);
    std::string error;
    try {
        error = session->Open(device, channel);
    } catch (const std::exception& exception) {
        error = exception.what();
    }
    if (!error.empty()) {
        session.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return error;
    }
    m_session = std::move(session);
    return {};
}

void TLtcCapture::Stop() {
    if (!m_session) {
        return;
    }
    m_session->Close();
    m_session.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool TLtcCapture::Running() const {
    return m_session != nullptr;
}

std::uint64_t TLtcCapture::FramesDecoded() const {
    return m_session ? m_session->FramesDecoded() : 0;
}

std::uint64_t TLtcCapture::BlocksDropped() const {
    return m_session ? m_session->BlocksDropped() : 0;
}

} // namespace quorvane
