// SPDX-License-Identifier: GPL-3.0-or-later

// The control window following incoming timecode: LTC read through SDL's disk driver from a
// capture file made with libltc's encoder, with the timer's own Ends At Timecode from the
// settings file, and MIDI timecode handed to the keeper's sink for a show's cues. The window runs
// on Qt's real timers, as the program does, because the freewheel is real time.
#include "TimecodeKeeper.hpp"
#include "ControlWindowFixture.hpp"
#include "Eventually.hpp"
#include "LtcSignal.hpp"
#include "ShowDocument.hpp"
#include "TFmMain.hpp"
#include "TQtTimerFactory.hpp"
#include "TempFolderTest.hpp"
#include "TimeLeft.hpp"
#include "TimecodeFollower.hpp"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

using R = TimecodeRate;

constexpr int kRate = 48000;
constexpr int kFreewheelFrames = 10;

std::int64_t SteadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What the window showed at one change of the incoming timecode.
struct TSeen {
    std::optional<TTimecode> Latest;
    bool Running = false;
    std::optional<std::int64_t> Left;
    CounterState State = CounterState::Stopped;
    QString Time;
    QString Line;
};

// The seconds a count shows for `seconds` left: "1:02:03" or "02:03", and the sign of overtime.
std::optional<std::int64_t> SecondsShown(const QString& text) {
    const QStringList fields = QString(text).remove(QLatin1Char('-')).split(QLatin1Char(':'));
    std::int64_t seconds = 0;
    for (const QString& field : fields) {
        bool ok = false;
        const int value = field.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        seconds = seconds * 60 + value;
    }
    return seconds;
}

// The seconds left at `now` until `target`, rounded up as a count shows them.
std::int64_t Wanted(const TTimecode& now, const TTimecode& target) {
    return static_cast<std::int64_t>(
        std::ceil(SecondsBetween(now, AtRate(target, now.Rate)) - 1e-9));
}

class TimecodeKeeperTest : public TempFolderTest {
protected:
    FakeClock clock;
    TQtTimerFactory timers;
    FakeSound sound;
    FakeDialogs dialogs;
    std::unique_ptr<TFmMain> window;
    std::string ini;
    std::vector<TSeen> seen;

    void SetUp() override {
        TempFolderTest::SetUp();
        ini = PathOf("talk.ini");
        // The capture's input is a file of raw interleaved 32-bit floats; SDL reads these
        // variables when its audio starts, which the keeper does when the settings name LTC.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILEIN", PathOf("input.raw").c_str(), 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    }
    void TearDown() override {
        window.reset();
        TempFolderTest::TearDown();
    }

    void Start() {
        window = std::make_unique<TFmMain>(clock, timers, sound, dialogs,
                                           TSettingsChoice{ini, SettingsSource::Argument});
        TTimecodeFollower& follower = window->Timecode().Follower();
        follower.Changed.Watch([this, &follower] {
            seen.push_back({follower.Latest(), follower.Running(), TimeLeftOf(Engine()),
                            Engine().CurrentState(), Find<QLabel>("LaTime")->text(),
                            Find<QLabel>("LaTimecode")->text()});
        });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    bool Close() {
        QCloseEvent event;
        QCoreApplication::sendEvent(window.get(), &event);
        window.reset();
        return event.isAccepted();
    }
    void WriteInput(const std::vector<float>& samples) {
        std::ofstream file(PathOf("input.raw"), std::ios::binary);
        file.write(reinterpret_cast<const char*>(samples.data()),
                   static_cast<std::streamsize>(samples.size() * sizeof(float)));
    }

    template <class T = QWidget> T* Find(const char* name) {
        T* found = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    TTimerEngine& Engine() { return window->Engine(); }
    TTimecodeFollower& Follower() { return window->Timecode().Follower(); }
    QString Line() { return Find<QLabel>("LaTimecode")->text(); }
    std::int64_t Left() { return *TimeLeftOf(Engine()); }
};

// One run of LTC in the capture file: `frames` frames from `start`, after `silenceBefore`
// seconds of silence (none: the player cued elsewhere without stopping). No run begins on a
// label that ends the one before, so that each frame the window shows tells its run.
struct TRun {
    TTimecode Start;
    int Frames;
    double SilenceBefore;
};

struct TRollCase {
    const char* Name;
    const char* EndsAt;
    TTimecode Target;
    std::vector<TRun> Runs;
    const char* Rate;
};

const TRollCase kRolls[] = {
    {"25 fps: a roll, a stop, the roll again a second on, and a cue back 35 s",
     "01:01:00:00",
     {1, 1, 0, 0, R::Fps25},
     {{{1, 0, 0, 0, R::Fps25}, 25 * 20, 0.2},
      {{1, 0, 21, 0, R::Fps25}, 25 * 19, 1.5},
      {{1, 0, 5, 0, R::Fps25}, 25 * 15, 0}},
     "25 fps"},
    {"29.97 drop-frame across the minute whose first two labels it drops",
     "01:02:00;00",
     {1, 2, 0, 0, R::Fps2997Drop},
     {{{1, 0, 57, 0, R::Fps2997Drop}, 30 * 6, 0.2}},
     "29.97 fps DF"},
};

// The count is the target less the incoming timecode at every frame the window took, on the
// engine and in the window's time; the line under the tabs tells the timecode and its rate.
// A stop holds the count once the freewheel has run out and says "no timecode"; the roll
// resumes the count; a cue back moves it at once.
TEST_F(TimecodeKeeperTest, LtcFromTheCaptureDeviceDrivesTheCountThroughStopsAndJumps) {
    for (const TRollCase& roll : kRolls) {
        SCOPED_TRACE(roll.Name);
        seen.clear();
        TLtcSignal signal;
        // Every frame as the time at its end, and the run it belongs to.
        std::vector<TTimecode> expected;
        std::vector<std::size_t> runOf;
        for (std::size_t r = 0; r < roll.Runs.size(); ++r) {
            const TRun& run = roll.Runs[r];
            signal.AppendSilence(static_cast<int>(run.SilenceBefore * kRate));
            const std::size_t first = signal.Values.size();
            signal.AppendLtc(run.Start, run.Frames, kRate);
            for (std::size_t i = first; i < signal.Values.size(); ++i) {
                expected.push_back(AddFrames(signal.Values[i], 1));
                runOf.push_back(r);
            }
        }
        signal.AppendSilence(kRate);
        WriteInput(signal.Samples);
        Put(ini, "[Timecode]\r\nSource=LTC\r\nChannel=1\r\nFreewheel Frames=" +
                     std::to_string(kFreewheelFrames) + "\r\nEnds At Timecode=" + roll.EndsAt +
                     "\r\n");

        Start();
        ASSERT_TRUE(window->Timecode().InputError().isEmpty())
            << window->Timecode().InputError().toStdString();
        EXPECT_TRUE(Find("LaTimecode")->isVisible());
        EXPECT_EQ(Find("Client")->size(), QSize(274, 346 + TTimecodeKeeper::kLineHeight));
        const double seconds = static_cast<double>(signal.Samples.size()) / kRate;
        const auto started = std::chrono::steady_clock::now();
        // The end: the whole file played (earlier runs may end on the same labels), the last
        // run's last frames taken, then held after the freewheel.
        EXPECT_TRUE(Eventually(
            [&] {
                return std::chrono::steady_clock::now() - started >
                           std::chrono::duration<double>(seconds) &&
                       !seen.empty() && !seen.back().Running && seen.back().Latest &&
                       std::find(expected.end() - 3, expected.end(), *seen.back().Latest) !=
                           expected.end();
            },
            [&] { return Line(); }, static_cast<int>(seconds * 1000) + 30000));

        std::size_t next = 0;
        std::vector<int> framesOfRun(roll.Runs.size(), 0);
        // Per run: the first and last of what the window showed while it ran.
        std::vector<std::optional<std::size_t>> firstOf(roll.Runs.size());
        std::vector<std::optional<std::size_t>> lastOf(roll.Runs.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const TSeen& s = seen[i];
            if (!s.Running || !s.Latest)
                continue;
            SCOPED_TRACE(TimecodeText(*s.Latest));
            while (next < expected.size() && expected[next] != *s.Latest)
                ++next;
            ASSERT_LT(next, expected.size()) << "not a frame of the signal, or out of order";
            const std::size_t run = runOf[next];
            ++framesOfRun[run];
            firstOf[run] = firstOf[run].value_or(i);
            lastOf[run] = i;
            const std::int64_t wanted = Wanted(*s.Latest, roll.Target);
            ASSERT_EQ(s.Left, wanted);
            ASSERT_EQ(SecondsShown(s.Time), wanted) << s.Time.toStdString();
            ASSERT_TRUE(Counting(s.State));
            ASSERT_TRUE(s.Line.contains(QString::fromStdString(TimecodeText(*s.Latest))))
                << s.Line.toStdString();
            ASSERT_TRUE(s.Line.contains(QLatin1String(roll.Rate))) << s.Line.toStdString();
            ++next;
        }
        for (std::size_t r = 0; r < roll.Runs.size(); ++r) {
            SCOPED_TRACE("run " + std::to_string(r));
            // Deliveries fold into the newest only when the UI falls behind.
            EXPECT_GE(framesOfRun[r], roll.Runs[r].Frames / 4);
            ASSERT_TRUE(firstOf[r] && lastOf[r]);
            if (r == 0)
                continue;
            const TSeen& before = seen[*lastOf[r - 1]];
            const TSeen& after = seen[*firstOf[r]];
            if (roll.Runs[r].SilenceBefore > 0) {
                // Held between the runs, within the freewheel of the last frame, and nothing of
                // the stopped run after that.
                const auto end = seen.begin() + static_cast<std::ptrdiff_t>(*firstOf[r]);
                const auto held = std::find_if(std::make_reverse_iterator(end), seen.rend(),
                                               [](const TSeen& s) { return !s.Running; });
                ASSERT_NE(held, seen.rend()) << "never held between the runs";
                EXPECT_GT(held.base() - 1 - seen.begin(),
                          static_cast<std::ptrdiff_t>(*lastOf[r - 1]))
                    << "a frame of the stopped run came after the hold";
                EXPECT_EQ(held->State, CounterState::Paused);
                EXPECT_TRUE(held->Line.contains(QLatin1String("no timecode")))
                    << held->Line.toStdString();
                EXPECT_LE(*held->Left, *before.Left);
                EXPECT_GE(*held->Left,
                          Wanted(AddFrames(*before.Latest, kFreewheelFrames + 1), roll.Target));
            } else {
                // Cued elsewhere: the count moves by the jump at the first frame there.
                const double jump = SecondsBetween(*after.Latest, *before.Latest);
                EXPECT_NEAR(static_cast<double>(*after.Left - *before.Left), jump, 1.0);
            }
        }
        EXPECT_EQ(Engine().CurrentState(), CounterState::Paused);
        EXPECT_EQ(Left(), seen.back().Left);
        EXPECT_TRUE(Line().contains(QLatin1String("no timecode"))) << Line().toStdString();
        EXPECT_TRUE(Close());
        // The settings read are the settings written back.
        EXPECT_NE(Get(ini).find(std::string("[Timecode]\r\nSource=LTC\r\n")), std::string::npos);
        EXPECT_NE(Get(ini).find(std::string("Ends At Timecode=") + roll.EndsAt + "\r\n"),
                  std::string::npos);
    }
}

// MIDI timecode through the keeper's sink, as the MIDI input hands it over: one frame a frame
// period apart in the events' own time, delivered at once.
class TimecodeFromMidi : public TimecodeKeeperTest {
protected:
    std::int64_t at = 0;

    void StartWithShow(const std::string& show) {
        const std::string path = PathOf("show.csv");
        Put(path, show);
        Put(ini, "[Timecode]\r\nSource=MIDI\r\nEnds At Timecode=02:00:00:00\r\n");
        Start();
        dialogs.fileAnswers.push_back(QString::fromStdString(path));
        Find<QAction>("MnOpenShow")->trigger();
        ASSERT_TRUE(window->ShowDocument().IsOpen());
        at = SteadyNow();
    }
    // `count` running frames from `from`; the last one.
    TTimecode Roll(TTimecode from, int count) {
        const TTimecodeSink sink = window->Timecode().MidiSink();
        for (int i = 0; i < count; ++i) {
            at += static_cast<std::int64_t>(1e9 / RealFramesPerSecond(from.Rate));
            sink({from, true, at});
            from = AddFrames(from, 1);
        }
        return AddFrames(from, -1);
    }
};

const std::string kShow = "Title,Duration,Ends At Timecode,Start At Timecode\r\n"
                          "Walk-in,5:00,,\r\n"
                          "Film,,01:10:00:00,01:05:00:00\r\n";

// A cue's own end replaces the timer's; a cue without one gives the count back to its own
// duration and the engine's tick.
TEST_F(TimecodeFromMidi, ALoadedCueEndsAtItsOwnTimecode) {
    StartWithShow(kShow);
    TShowRunner& runner = window->ShowDocument().Runner();
    ASSERT_TRUE(runner.Load(1));
    ASSERT_TRUE(Follower().Target());
    EXPECT_EQ(TimecodeText(*Follower().Target()), "01:10:00:00");
    TTimecode now = Roll({1, 9, 0, 0, R::Fps25}, 1);
    EXPECT_EQ(Left(), 60);
    EXPECT_TRUE(Counting(Engine().CurrentState()));
    now = Roll(AddFrames(now, 1), 25 * 2);
    EXPECT_EQ(Left(), Wanted(now, {1, 10, 0, 0, R::Fps25}));
    EXPECT_TRUE(Line().contains(QLatin1String("ends 01:10:00:00"))) << Line().toStdString();
    EXPECT_TRUE(Line().contains(QLatin1String("25 fps"))) << Line().toStdString();

    ASSERT_TRUE(runner.Load(0));
    EXPECT_FALSE(Follower().Target());
    EXPECT_EQ(Left(), 5 * 60);
    Roll(AddFrames(now, 1), 25);
    EXPECT_EQ(Left(), 5 * 60) << "a cue of its own length does not follow the timecode";
}

struct TPassCase {
    const char* Name;
    TTimecode From;
    int Frames;
    // Then a jump to here and one frame, or none.
    std::optional<TTimecode> JumpTo;
    bool Starts;
};

const TPassCase kPasses[] = {
    {"running timecode passing the start loads and runs the cue",
     {1, 4, 58, 0, R::Fps25},
     25 * 3,
     std::nullopt,
     true},
    {"at 29.97 drop-frame too", {1, 4, 58, 0, R::Fps2997Drop}, 30 * 3, std::nullopt, true},
    {"timecode that stops short of the start does not",
     {1, 4, 57, 0, R::Fps25},
     25 * 2,
     std::nullopt,
     false},
    {"a jump over the start is a cue elsewhere, not a pass",
     {1, 4, 0, 0, R::Fps25},
     5,
     TTimecode{1, 6, 0, 0, R::Fps25},
     false},
};

TEST_F(TimecodeFromMidi, ACueStartsWhenRunningTimecodePassesItsStart) {
    for (const TPassCase& pass : kPasses) {
        SCOPED_TRACE(pass.Name);
        seen.clear();
        StartWithShow(kShow);
        TShowRunner& runner = window->ShowDocument().Runner();
        ASSERT_TRUE(runner.Load(0));
        TTimecode now = Roll(pass.From, pass.Frames);
        if (pass.JumpTo)
            now = Roll(*pass.JumpTo, 1);
        if (pass.Starts) {
            EXPECT_EQ(runner.Current(), std::optional<std::size_t>(1));
            EXPECT_TRUE(Counting(Engine().CurrentState()));
            EXPECT_EQ(Left(), Wanted(now, {1, 10, 0, 0, now.Rate}));
        } else {
            EXPECT_EQ(runner.Current(), std::optional<std::size_t>(0));
            EXPECT_EQ(Engine().CurrentState(), CounterState::Stopped);
            EXPECT_EQ(Left(), 5 * 60);
        }
        window.reset();
    }
}

} // namespace
