// SPDX-License-Identifier: GPL-3.0-or-later

#include "TLtcCapture.hpp"

#include "LtcSignal.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using R = TimecodeRate;

constexpr int kRate = 48000;

// Stands in for the UI thread's event loop: deliveries posted from the worker wait here until
// the test thread runs them.
class TTestEventLoop {
public:
    TUiPoster Poster() {
        return [this](std::function<void()> handler) {
            {
                const std::lock_guard lock(m_mutex);
                m_pending.push_back(std::move(handler));
            }
            m_wake.notify_one();
        };
    }

    // Runs deliveries as they come until `done` holds or `timeout` passes; whether it held.
    template <class Done> bool RunUntil(Done done, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            std::unique_lock lock(m_mutex);
            if (!m_wake.wait_until(lock, deadline, [this] { return !m_pending.empty(); })) {
                lock.unlock();
                return done();
            }
            auto handler = std::move(m_pending.front());
            m_pending.pop_front();
            lock.unlock();
            handler();
        }
        return true;
    }

    void RunPending() {
        RunUntil([] { return false; }, 0ms);
    }

    // Waits, running nothing, until a delivery is queued.
    bool WaitForPending(std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_mutex);
        return m_wake.wait_for(lock, timeout, [this] { return !m_pending.empty(); });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_pending;
};

// SDL's disk driver as the audio input: it reads raw samples of the format the device was
// opened with (32-bit float here, interleaved), a buffer at a time at the pace of real time,
// and silence once the file ends.
class LtcCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = ::testing::TempDir() + "ltc-capture-" + std::to_string(getpid()) + ".raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILEIN", m_path.c_str(), 1);
        // Output is not used, but SDL's disk driver would write it beside the test otherwise.
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    }

    void TearDown() override { std::remove(m_path.c_str()); }

    // Two channels: `left` on the first, `right` on the second, the shorter padded with silence.
    void WriteInput(const std::vector<float>& left, const std::vector<float>& right) {
        std::ofstream file(m_path, std::ios::binary);
        for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
            const float frame[2] = {i < left.size() ? left[i] : 0.0F,
                                    i < right.size() ? right[i] : 0.0F};
            file.write(reinterpret_cast<const char*>(frame), sizeof frame);
        }
    }

    TTestEventLoop m_loop;
    std::vector<TTimecodeEvent> m_events;
    std::vector<std::string> m_errors;
    TLtcCapture m_capture{m_loop.Poster(),
                          [this](const TTimecodeEvent& event) { m_events.push_back(event); },
                          [this](const std::string& error) { m_errors.push_back(error); }};

private:
    std::string m_path;
};

// Two seconds of timecode, a stop, a jump back and a second more, on the second channel, while
// the first carries other timecode. Deliveries fold into the newest when the UI is slow, so each
// one must be a frame of the signal in the signal's order; the decoder must have had all of
// them; and the last frame before the stop and the last one after the jump must arrive.
TEST_F(LtcCaptureTest, ReadsTheChosenChannelFrameByFrameThroughAStopAndAJumpBack) {
    TLtcSignal signal;
    signal.AppendSilence(kRate / 5);
    signal.AppendLtc({1, 0, 8, 0, R::Fps25}, 50, kRate);
    signal.AppendSilence(kRate);
    signal.AppendLtc({0, 59, 0, 0, R::Fps25}, 25, kRate);
    TLtcSignal other;
    other.AppendLtc({10, 0, 0, 0, R::Fps30}, 150, kRate);
    WriteInput(other.Samples, signal.Samples);

    // Every frame as the time at its end. The first and the last of a run may be missing (see
    // the decoder's tests); the others must all be decoded.
    std::vector<TTimecode> expected;
    for (const TTimecode& value : signal.Values) {
        expected.push_back(AddFrames(value, 1));
    }
    const std::size_t mustDecode = signal.Values.size() - 4;
    // The newest before the jump: the last frame of the first run or the one before it.
    const TTimecode stopA = expected[48];
    const TTimecode stopB = expected[49];

    ASSERT_EQ(m_capture.Start("", 2), "");
    EXPECT_TRUE(m_loop.RunUntil(
        [&] {
            return !m_events.empty() && (m_events.back().Time == expected.end()[-1] ||
                                         m_events.back().Time == expected.end()[-2]);
        },
        20s))
        << m_events.size() << " events";
    EXPECT_GE(m_capture.FramesDecoded(), mustDecode);
    EXPECT_LE(m_capture.FramesDecoded(), expected.size());
    EXPECT_EQ(m_capture.BlocksDropped(), 0U);
    m_capture.Stop();

    std::size_t next = 0;
    bool sawStop = false;
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        const TTimecodeEvent& event = m_events[i];
        SCOPED_TRACE("event " + std::to_string(i) + " " + TimecodeText(event.Time));
        while (next < expected.size() && expected[next] != event.Time) {
            ++next;
        }
        ASSERT_LT(next, expected.size()) << "not a frame of the signal, or out of order";
        if (event.Time.Hours == 1 && i + 1 < m_events.size() && m_events[i + 1].Time.Hours == 0) {
            sawStop = event.Time == stopA || event.Time == stopB;
        }
        EXPECT_TRUE(event.Running);
        if (i > 0) {
            EXPECT_GT(event.ReadAt, m_events[i - 1].ReadAt);
        }
        ++next;
    }
    EXPECT_TRUE(sawStop);
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(LtcCaptureTest, NothingIsDeliveredAfterStopOrForAnotherStart) {
    TLtcSignal signal;
    signal.AppendSilence(kRate / 10);
    signal.AppendLtc({1, 0, 0, 0, R::Fps25}, 100, kRate);
    WriteInput(signal.Samples, {});
    ASSERT_EQ(m_capture.Start("", 1), "");
    // Deliveries left queued when the capture stops, as in a busy UI.
    ASSERT_TRUE(m_loop.WaitForPending(10s));
    m_capture.Stop();
    EXPECT_FALSE(m_capture.Running());
    m_loop.RunPending();
    EXPECT_TRUE(m_events.empty());

    // A second start reads the file again from its beginning, and only its own events arrive.
    ASSERT_EQ(m_capture.Start("", 1), "");
    EXPECT_TRUE(m_loop.RunUntil([&] { return m_events.size() >= 3; }, 10s));
    EXPECT_EQ(m_events.front().Time.Hours, 1);
}

TEST_F(LtcCaptureTest, ADeviceThatCannotOpenSaysWhy) {
    WriteInput({}, {});
    const std::string error = m_capture.Start("No such input", 1);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(m_capture.Running());
    EXPECT_FALSE(m_capture.Start("", 0).empty());
    EXPECT_FALSE(m_capture.Running());
}

TEST_F(LtcCaptureTest, AMissingCaptureFileIsAnErrorNotACrash) {
    // No input file: SDL's disk driver cannot open its device.
    const std::string error = m_capture.Start("", 1);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(m_capture.Running());
}

TEST(LtcCaptureDevicesTest, NoDriverMeansNoDeviceAndAClearError) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_TRUE(LtcCaptureDeviceNames().empty());
    TLtcCapture capture([](std::function<void()>) {}, {}, {});
    EXPECT_FALSE(capture.Start("", 1).empty());
}

} // namespace
} // namespace quorvane
