// SPDX-License-Identifier: GPL-3.0-or-later

#include "TcbDSMixerChannel.hpp"

#include "EAssertionFailed.hpp"
#include "EDirectXError.hpp"
#include "TcbAudioFileReader.hpp"
#include "TcbDSMixer.hpp"
#include "TcbSoundDevice.hpp"
#include "TcbStreamBuffer.hpp"
#include "TcbUpdateChannelThread.hpp"

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace quorvane {

namespace {

// The longest a public call waits for the channel lock. If the refill thread holds the lock
// longer, the call returns without acting, and PositionMs returns 0.
constexpr std::chrono::milliseconds kLockWait(250);

// Milliseconds from the steady clock, cut to 32 bits. This wraps after about 49.7 days, which
// Update survives because it compares unsigned differences.
std::uint32_t TickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Unlocks a locked region on every way out, the failed size check and the copy included.
class TRegionGuard {
public:
    TRegionGuard(TcbStreamBuffer& buffer, void* part, std::uint32_t bytes)
        : m_buffer(buffer)
        , m_part(part)
        , m_bytes(bytes) {}
    ~TRegionGuard() { m_buffer.Unlock(m_part, m_bytes); }
    TRegionGuard(const TRegionGuard&) = delete;
    TRegionGuard& operator=(const TRegionGuard&) = delete;

private:
    TcbStreamBuffer& m_buffer;
    void* m_part;
    std::uint32_t m_bytes;
};

} // namespace

TcbDSMixerChannel::TcbDSMixerChannel(TcbDSMixer& mixer)
    : m_mixer(mixer)
    , m_receiver(std::make_shared<TcbDSMixerChannel*>(this)) {
    m_thread = std::make_unique<TcbUpdateChannelThread>(*this, m_channelLock);
    // The refill period is a tenth of the buffer length in ms: a 1000 ms buffer gives a 100 ms
    // period.
    m_thread->Period = m_bufferLength / 10;
}

TcbDSMixerChannel::~TcbDSMixerChannel() {
    // The refill thread ends first, so that no cycle runs while the channel is taken apart.
    m_thread.reset();
    try {
        ReleaseBuffer();
    } catch (...) {
        // Destruction cannot fail; the buffer is gone whatever the rewind said.
    }
    // The reader goes last, as ReleaseBuffer's Stop still rewinds it.
    m_reader.reset();
}

void TcbDSMixerChannel::ResetStreamingState() {
    // Returns the channel to the unprimed, unarmed state, with no end of data marked (-1) and the
    // staging memory freed.
    m_staging.reset();
    m_playing = false;
    m_primed = false;
    m_endArmed = false;
    m_writePos = 0;
    m_endOffset = -1;
}

void TcbDSMixerChannel::OpenFile(const std::string& fileName) {
    TTimedLockGuard guard(m_channelLock, kLockWait);
    if (!guard) {
        return;
    }
    // Releases the buffer first.
    CloseFile();
    if (!fileName.empty()) {
        // The reader is checked in full before anything is stored. A rejected file leaves the
        // channel closed (CloseFile has already run), not half open.
        auto reader = std::make_unique<TcbAudioFileReader>(fileName);
        const TWaveFormat& f = reader->Format();
        // The duration is capped at 0xFFFFFFFF ms. A file shorter than 1 ms counts as empty: 9999
        // units / 10000 gives 0.
        const auto durationMs = static_cast<std::uint32_t>(
            std::min<std::int64_t>(reader->Duration() / kUnitsPerMs, 0xFFFFFFFF));
        if (durationMs == 0) {
            throw std::runtime_error("Audio file is empty.");
        }
        if (f.nChannels != 1 && f.nChannels != 2) {
            throw std::runtime_error("Invalid number of channels.");
        }
        if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) {
            throw std::runtime_error("Invalid number of bits per sample.");
        }
        m_reader = std::move(reader);
        m_durationMs = durationMs;
        m_sampleRate = f.nSamplesPerSec;
        m_channels = f.nChannels;
        m_bitsPerSample = f.wBitsPerSample;
        m_blockAlign = f.nBlockAlign;
    }
    // CloseFile has zeroed both window ends, so the new reader gets a start of 0 and no end,
    // meaning the whole file. With no file, these only store the zeros.
    SetPlayStartMs(m_playStartMs);
    SetPlayEndMs(m_playEndMs);
    m_fileName = fileName;
}

void TcbDSMixerChannel::CloseFile() {
    ReleaseBuffer();
    m_reader.reset();
    m_durationMs = 0;
    m_sampleRate = 0;
    m_channels = 0;
    m_bitsPerSample = 0;
    m_blockAlign = 0;
    // Volume, pan and loop are reset along with the file, so the next file starts with defaults.
    m_volume = 0;
    m_pan = 0;
    m_loop = false;
    m_playStartMs = 0;
    m_playEndMs = 0;
    m_fileName.clear();
}

void TcbDSMixerChannel::ReleaseBuffer() {
    TTimedLockGuard guard(m_channelLock);
    if (m_buffer) {
        // The destructor runs whether Stop returns or throws (its rewind can fail). The buffer is
        // dropped and the state cleared either way, and the exception still propagates.
        struct TRelease {
            TcbDSMixerChannel& channel;
            ~TRelease() {
                channel.m_buffer.reset();
                channel.ResetStreamingState();
            }
        } release{*this};
        Stop();
    }
    // Also runs when there is no buffer, to drop staging and clear the flags.
    ResetStreamingState();
}

void TcbDSMixerChannel::CheckFileOpen() const {
    if (!m_reader) {
        throw std::runtime_error("No file opened");
    }
}

void TcbDSMixerChannel::CreateBuffer() {
    if (m_buffer) {
        return;
    }
    CheckFileOpen();
    const TWaveFormat& f = m_reader->Format();
    // The buffer length is in ms. For example, 16-bit stereo at 44100 Hz is 176400 bytes/s, so a
    // 1000 ms buffer is 176400 bytes and the end threshold is 40% of that, 70560 bytes.
    const std::uint64_t bytes = std::uint64_t{f.nAvgBytesPerSec} * m_bufferLength / 1000;
    if (bytes > 0x0FFFFFFF) {
        DXCheck(kDSErrInvalidParam);
    }
    m_bufferBytes = static_cast<std::uint32_t>(bytes);
    m_endThreshold = static_cast<std::uint32_t>(bytes * 40 / 100);
    // The device first: reopening one that went away releases every channel's buffer and
    // staging, this channel's included.
    TcbSoundDevice& device = m_mixer.GetDevice();
    // The staging area is the same size as the ring. FillFromFile decodes into it at the same
    // offset as the target region, then copies that region into the ring.
    m_staging = std::make_unique<std::uint8_t[]>(m_bufferBytes);
    DXCheck(device.CreateSoundBuffer(f, m_bufferBytes, m_buffer));
    // The stored volume and pan are applied to each new buffer, so values set while there was no
    // buffer take effect here.
    DXCheck(m_buffer->SetVolume(m_volume));
    DXCheck(m_buffer->SetPan(m_pan));
}

void TcbDSMixerChannel::Play() {
    TTimedLockGuard guard(m_channelLock, kLockWait);
    if (!guard || m_playing) {
        return;
    }
    CreateBuffer();
    Prime();
    // Prime may have met a lost buffer, which releases it and leaves m_buffer empty.
    if (!m_buffer) {
        return; // lost while priming
    }
    const std::int32_t result = m_buffer->Play(true);
    // A lost buffer is released, leaving the channel stopped, and is not raised as an error.
    if (result == kDSErrBufferLost) {
        BufferLost();
        return;
    }
    DXCheck(result);
    m_playing = true;
    // The refill thread is started only after Play has succeeded.
    m_thread->SetActive(true);
}

void TcbDSMixerChannel::Prime() {
    TTimedLockGuard guard(m_channelLock, kLockWait);
    if (guard && !m_primed) {
        Refill();
    }
}

std::uint32_t TcbDSMixerChannel::PlayCursor() const {
    std::uint32_t cursor = 0;
    DXCheck(m_buffer->GetCurrentPosition(cursor));
    return cursor;
}

// The first fill writes the whole ring from offset 0. Later fills write from m_writePos up to the
// play cursor, wrapping if needed. For example, with a 1000-byte ring, m_writePos 800 and cursor
// 300, it fills 800..1000 and then 0..300.
void TcbDSMixerChannel::Refill() {
    CreateBuffer();
    if (!m_primed) {
        if (FillFromFile(0, m_bufferBytes)) {
            m_primed = true;
        }
        return;
    }
    const std::uint32_t cursor = PlayCursor();
    if (m_writePos <= cursor) {
        if (!FillFromFile(m_writePos, cursor - m_writePos)) {
            return;
        }
    } else {
        if (!FillFromFile(m_writePos, m_bufferBytes - m_writePos) || !FillFromFile(0, cursor)) {
            return;
        }
    }
    // The write position advances only when every part was written; a lost buffer returns early
    // and leaves it unchanged.
    m_writePos = cursor;
}

bool TcbDSMixerChannel::FillFromFile(std::uint32_t offset, std::uint32_t size) {
    if (size == 0) {
        return true;
    }
    std::uint32_t p = offset;
    std::int64_t r = size;
    // A looping file that yields nothing right after a rewind would be read for ever: such an
    // end is taken as the end of a file that does not loop.
    bool rewound = false;
    while (r > 0) {
        CbAssert(r > 0, "Read from file not higher than 0");
        // -1 means the end of the data has not been reached; once it is set, the rest of the ring
        // is filled with silence.
        if (m_endOffset == -1) {
            const std::uint32_t n = ReadDecoded(p, static_cast<std::uint32_t>(r));
            if (n > 0) {
                // Records which media times the bytes [p, p+n) hold, so PositionMs can map the
                // play cursor back to a time.
                m_positionTimes.AddPositionTime(static_cast<std::int32_t>(p),
                                                static_cast<std::int32_t>(p + n),
                                                m_reader->SampleStart(), m_reader->SampleEnd());
                r -= n;
                rewound = false;
            }
            if (r > 0) {
                p += n;
                // A short read means the end of the window or file, or a decode fault. The reader
                // is rewound even when not looping, so it sits at the start.
                const bool atStart = Rewind();
                // For example, a file that does not loop and ends at p = 600 in a 1000-byte ring
                // sets m_endOffset to 600, and the next pass fills the remaining 400 bytes with
                // silence.
                if (!m_loop || (n == 0 && rewound) || !atStart) {
                    m_endOffset = p;
                }
                rewound = true;
            }
        } else {
            const std::int64_t end = m_reader->SampleEnd();
            // Silence is 0x80 for unsigned 8-bit samples, their midpoint, and 0 for signed 16-bit
            // samples.
            std::memset(m_staging.get() + p, m_bitsPerSample == 8 ? 0x80 : 0,
                        static_cast<std::size_t>(r));
            m_positionTimes.AddPositionTime(static_cast<std::int32_t>(p),
                                            static_cast<std::int32_t>(p + r), end, end);
            r = 0;
        }
    }

    void* part = nullptr;
    std::uint32_t partBytes = 0;
    // The reader has already advanced, so a lost buffer here discards those decoded bytes.
    const std::int32_t result = m_buffer->Lock(offset, size, part, partBytes);
    if (result == kDSErrBufferLost) {
        BufferLost();
        return false;
    }
    DXCheck(result);
    TRegionGuard unlock(*m_buffer, part, partBytes);
    // The copy assumes the lock returned one contiguous part of exactly the requested size;
    // callers never ask for a region that wraps.
    CbAssert(partBytes == size, "Locked different size from requested");
    std::memcpy(part, m_staging.get() + offset, size);
    return true;
}

std::uint32_t TcbDSMixerChannel::ReadDecoded(std::uint32_t offset, std::uint32_t size) {
    try {
        return m_reader->Read(m_staging.get() + offset, size);
    } catch (const EAudioReadError&) {
        // A file damaged past its start: what was decoded before the fault plays out, and the
        // fault counts as the end of the data, so that the sound ends (or loops) as at its end.
        return 0;
    }
}

bool TcbDSMixerChannel::Rewind() {
    try {
        m_reader->Seek(0);
        return true;
    } catch (const EAudioReadError&) {
        return false;
    }
}

void TcbDSMixerChannel::BufferLost() {
    ReleaseBuffer();
}

std::int64_t TcbDSMixerChannel::BytesToEnd() const {
    // The distance from the play cursor forward to m_endOffset, around the ring. With a 1000-byte
    // ring, end 200 and cursor 900, it is -700 + 1000 = 300. A cursor exactly at the end gives a
    // whole ring.
    std::int64_t d = m_endOffset - static_cast<std::int64_t>(PlayCursor());
    if (d <= 0) {
        d += m_bufferBytes;
    }
    return d;
}

void TcbDSMixerChannel::Update() {
    if (m_buffer) {
        m_buffer->ConvertPending();
    }
    std::int64_t toEnd = 0;
    bool measured = false;
    // Arming happens only once the cursor is within the threshold of the end. A later distance
    // above the threshold means the distance wrapped. For example, with a threshold of 400 of
    // 1000, the channel arms at 300; once the cursor passes the end, the distance is about 990,
    // and the channel stops.
    if (m_endArmed) {
        toEnd = BytesToEnd();
        measured = true;
        // Nearly a whole ring away: the cursor has passed the end of the data.
        if (toEnd > m_endThreshold) {
            Stop();
            PostEnd();
            return;
        }
    }
    const std::uint32_t tick = TickCount();
    // Unsigned subtraction keeps this right across the tick counter's wrap.
    if (tick - m_lastRefillTick >= m_thread->Period.load()) {
        m_lastRefillTick = tick;
        // Arming is checked only once an end of data has been marked.
        if (m_endOffset != -1) {
            if (!measured) {
                toEnd = BytesToEnd();
            }
            if (toEnd <= m_endThreshold) {
                m_endArmed = true;
            }
        }
        Refill();
    }
}

// Any error in a cycle stops the channel, so no exception leaves the refill thread.
void TcbDSMixerChannel::RunUpdate() noexcept {
    try {
        Update();
    } catch (...) {
        try {
            Stop();
        } catch (...) {
            // Stopped all the same: only the rewind failed.
        }
    }
}

void TcbDSMixerChannel::RunConvert() noexcept {
    if (m_buffer) {
        m_buffer->ConvertPending();
    }
}

void TcbDSMixerChannel::PostEnd() {
    // Runs later on the UI thread. If the channel has been destroyed by then, the weak reference
    // fails and nothing happens.
    m_mixer.Post([receiver = std::weak_ptr<TcbDSMixerChannel*>(m_receiver)] {
        if (const auto alive = receiver.lock()) {
            TcbDSMixerChannel& channel = **alive;
            if (channel.OnEnd) {
                channel.OnEnd(channel);
            }
        }
    });
}

void TcbDSMixerChannel::Stop() {
    TTimedLockGuard guard(m_channelLock, kLockWait);
    if (!guard || !m_buffer) {
        return;
    }
    if (m_thread) { // gone already while the channel is destroyed
        m_thread->SetActive(false);
    }
    m_buffer->Stop();
    m_playing = false;
    // The ring cursor returns to 0 and the channel is unprimed, so the next Play refills from
    // offset 0.
    m_buffer->SetCurrentPosition(0);
    m_writePos = 0;
    m_primed = false;
    m_endOffset = -1;
    m_endArmed = false;
    // Last, as it is the one step that can fail: the channel is stopped either way.
    if (m_reader) {
        m_reader->Seek(0);
    }
}

void TcbDSMixerChannel::SetVolume(std::int32_t volume) {
    TTimedLockGuard guard(m_channelLock, kLockWait);
    if (!guard) {
        return;
    }
    // Stored even when there is no buffer; CreateBuffer applies it.
    m_volume = volume;
    if (m_buffer) {
        DXCheck(m_buffer->SetVolume(volume));
    }
}

void TcbDSMixerChannel::SetPan(std::int32_t pan) {
    TTimedLockGuard guard(m_channelLock, kLockWait);
    if (!guard) {
        return;
    }
    m_pan = pan;
    if (m_buffer) {
        DXCheck(m_buffer->SetPan(pan));
    }
}

void TcbDSMixerChannel::SetPlayStartMs(std::uint32_t ms) {
    TTimedLockGuard guard(m_channelLock, kLockWait);
    if (!guard) {
        return;
    }
    if (!m_reader) {
        m_playStartMs = ms;
        return;
    }
    // Converts ms to 100 ns units: 1500 ms gives 15,000,000.
    const std::int64_t t = std::int64_t{ms} * kUnitsPerMs;
    if (t != m_reader->PlayStart()) {
        m_reader->SetPlayStart(t);
        m_playStartMs = static_cast<std::uint32_t>(t / kUnitsPerMs);
        // The end is kept in ms, so the length is recomputed for the new start. Moving the start
        // from 1000 to 2000 with an end of 5000 gives a length of 3000 ms.
        SetPlayEndMs(m_playEndMs);
    }
}

void TcbDSMixerChannel::SetPlayEndMs(std::uint32_t ms) {
    TTimedLockGuard guard(m_channelLock, kLockWait);
    if (!guard) {
        return;
    }
    if (!m_reader) {
        m_playEndMs = ms;
        return;
    }
    // An end of 0 is no end: the window then runs to the end of the file from any start.
    const std::int64_t length =
        ms == 0 ? 0 : std::int64_t{ms} * kUnitsPerMs - m_reader->PlayStart();
    if (length != m_reader->PlayLength()) {
        m_reader->SetPlayLength(length);
        m_playEndMs =
            ms == 0 ? 0 : static_cast<std::uint32_t>(length / kUnitsPerMs + m_playStartMs);
    }
}

std::int64_t TcbDSMixerChannel::PositionMs() {
    TTimedLockGuard guard(m_channelLock, kLockWait);
    if (!guard) {
        return 0;
    }
    // While primed, the play cursor is mapped to the media time recorded for the bytes under it.
    // Otherwise the reader's own position is used.
    if (m_primed) {
        CbAssert(m_buffer != nullptr, "Assertion failure");
        return m_positionTimes.GetPosTime(static_cast<std::int32_t>(PlayCursor()));
    }
    if (m_reader) {
        return m_reader->Position() / kUnitsPerMs;
    }
    return 0;
}

} // namespace quorvane
