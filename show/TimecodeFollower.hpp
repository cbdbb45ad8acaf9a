// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ControlModel.hpp"
#include "Timecode.hpp"
#include "TimecodeEvent.hpp"
#include "Timer.hpp"
#include "TimerEngine.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvane {

// The incoming timecode, and a count that follows it: with a target set ("ends at 01:04:30:00"),
// the count is the target minus the incoming timecode while timecode runs. The engine's own tick
// is off while timecode runs and the follower steps the count at each second of the timecode, so
// the count's rules (warning, expiry, sounds, colours) hold as for a count of its own, and a jump
// of the timecode (the video cued elsewhere) moves the count with it at once. When frames stop
// coming, the count goes on for the freewheel (a dropout of a few frames is not a stop), then
// pauses; when timecode runs again, so does the count. A locate (MIDI's full-frame message) puts
// the count where the timecode was put, paused.
//
// A count paused by the operator while timecode runs stays paused until the timecode stops and
// runs again: the follower starts the count only when timecode starts, or when the count is
// stopped and ready.
//
// UI thread only: sources deliver their events there.
class TTimecodeFollower {
public:
    // `steadyNow` gives std::chrono::steady_clock's time in nanoseconds; the poll timer comes
    // from `timers` and runs only while timecode runs.
    TTimecodeFollower(TTimerEngine& engine, ITimerFactory& timers,
                      std::function<std::int64_t()> steadyNow);
    TTimecodeFollower(const TTimecodeFollower&) = delete;
    TTimecodeFollower& operator=(const TTimecodeFollower&) = delete;
    ~TTimecodeFollower();

    void Receive(const TTimecodeEvent& event);

    // The frames the count runs on without timecode before it holds; 0 holds at once.
    void SetFreewheelFrames(int frames);
    int FreewheelFrames() const { return m_freewheelFrames; }

    // The timecode the count ends at, as labels read at the incoming rate; none hands the count
    // back to the operator and the engine's own tick. A new target puts the count right at once
    // when timecode is known.
    void SetTarget(std::optional<TTimecode> target);
    const std::optional<TTimecode>& Target() const { return m_target; }

    // The newest timecode, running or held; none before the first.
    const std::optional<TTimecode>& Latest() const { return m_latest; }
    // When the newest timecode was read, on std::chrono::steady_clock in nanoseconds: its
    // event's ReadAt, or the time it came when the source gave none.
    std::int64_t LatestAt() const { return m_latestAt; }
    // Whether frames come (or the freewheel after the last one has not run out).
    bool Running() const { return m_running; }
    // "01:04:30:00 25 fps", "01:04:30;00 29.97 fps DF", or "no timecode" once it stops.
    std::string StatusText() const;

    // Timecode running on from `from` to `to` in one step of at most two seconds: what a cue
    // that starts at a timecode watches. Not for jumps or locates.
    std::function<void(const TTimecode& from, const TTimecode& to)> OnPassed;

    // The latest timecode, its status or the target changed.
    TNotifier Changed;

private:
    void Poll();
    void Follow(const TTimecode& now, bool starting);
    void Hold();
    void UpdateStepping();
    std::optional<std::int64_t> WantedLeft(const TTimecode& now) const;
    void StepTo(std::int64_t wanted);

    TTimerEngine& m_engine;
    std::unique_ptr<ITimer> m_poll;
    std::function<std::int64_t()> m_steadyNow;
    int m_freewheelFrames = 10;
    std::optional<TTimecode> m_target;
    std::optional<TTimecode> m_latest;
    std::int64_t m_latestAt = 0;
    bool m_running = false;
    // The count was paused here, at the end of a freewheel, and runs again with the timecode.
    bool m_pausedHere = false;
};

// `labels` read at `rate`: frames beyond the rate's last are its last, and a label drop-frame
// skips is the next that exists.
TTimecode AtRate(const TTimecode& labels, TimecodeRate rate);

} // namespace quorvane
