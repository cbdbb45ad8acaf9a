// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A stepped world for the engine: virtual time, timers that fire when the test advances it, and
// fake windows and sound that record what reached them.

#include "TimerEngine.hpp"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvane::testing {

// What reached the fake windows and sound, one line a call, in the order the calls came:
// "events {" and "events }" around the pending events a command has processed, "text colour
// 00ff00" for every colour the display was given, changed or not, and the sound's calls. A test
// sees in it what ran inside what and each state applied again, which a count of calls hides.
using Record = std::vector<std::string>;

inline void Note(Record* record, std::string line) {
    if (record)
        record->push_back(std::move(line));
}

inline std::string ColourLine(Colour colour) {
    char hex[7];
    std::snprintf(hex, sizeof hex, "%06x", static_cast<unsigned>(colour) & 0xFFFFFFu);
    return "text colour " + std::string(hex);
}

class FakeTimerHost;

class FakeTimer : public ITimer {
public:
    explicit FakeTimer(FakeTimerHost& host)
        : m_host(host) {}
    bool Enabled() const override { return enabled; }
    void SetEnabled(bool on) override;
    int Interval() const override { return interval; }
    void SetInterval(int ms) override {
        if (ms == interval)
            return;
        const bool was = enabled;
        SetEnabled(false);
        interval = ms;
        SetEnabled(was);
    }
    void SetOnTimer(std::function<void()> h) override { handler = std::move(h); }

    bool enabled = false;
    int interval = 1000;
    long long due = 0;
    std::function<void()> handler;

private:
    FakeTimerHost& m_host;
};

class FakeTimerHost : public ITimerFactory {
public:
    long long now = 0;
    std::vector<FakeTimer*> timers;

    std::unique_ptr<ITimer> CreateTimer() override {
        auto t = std::make_unique<FakeTimer>(*this);
        timers.push_back(t.get());
        return t;
    }
    // Fires every event that falls due up to now + ms, in time order. An exception from a
    // handler stops the advance where it was thrown.
    void Advance(long long ms) {
        const long long target = now + ms;
        for (;;) {
            FakeTimer* next = nullptr;
            for (FakeTimer* t : timers)
                if (t->enabled && t->interval > 0 && t->due <= target &&
                    (!next || t->due < next->due))
                    next = t;
            if (!next)
                break;
            now = next->due;
            next->due += next->interval;
            // What escapes a handler reaches the test: the program's timers discard it, and a
            // test of that discarding runs on them.
            if (next->handler)
                next->handler();
        }
        now = target;
    }
};

inline void FakeTimer::SetEnabled(bool on) {
    if (on && !enabled)
        due = m_host.now + interval;
    enabled = on;
}

struct FakeClock : IClock {
    int second = 0;
    int SecondOfDay() const override { return second; }
    std::string TimeSeparator() const override { return ":"; }
};

struct FakeSound : ISoundCues {
    std::set<std::string> files{"tick.wav", "end.wav"};
    std::vector<std::string> log;
    Record* record = nullptr;
    bool failEnd = false;
    // Called as the timing sound starts, to look at what the windows show at that moment.
    std::function<void()> onPlayTiming;
    bool FileExists(const std::string& p) const override { return files.count(p) > 0; }
    void PlayTiming(const std::string&) override {
        Log("timing play");
        if (onPlayTiming)
            onPlayTiming();
    }
    void StopTiming() override { Log("timing stop"); }
    void PlayEnd(const std::string&, bool loop) override {
        if (failEnd)
            throw std::runtime_error("Audio file is empty.");
        Log(loop ? "end play loop" : "end play");
    }
    void StopEnd() override { Log("end stop"); }

private:
    void Log(const std::string& line) {
        log.push_back(line);
        Note(record, line);
    }
};

struct FakeControlView : IControlView {
    std::string timeText, title;
    Colour timeColour = 0, backColour = 0;
    std::vector<std::string> warnings;
    bool onTop = false;
    bool assertingOnTop = true;
    std::string focus;
    Record* record = nullptr;
    // What the pending events do, run between the record's "events {" and "events }".
    std::function<void()> onProcessEvents;
    void SetControlTimeText(const std::string& t) override { timeText = t; }
    void SetControlTimeColour(Colour c) override { timeColour = c; }
    void SetControlTimeBackColour(Colour c) override { backColour = c; }
    void SetTitleText(const std::string& t) override { title = t; }
    void ProcessPendingEvents() override {
        Note(record, "events {");
        if (onProcessEvents)
            onProcessEvents();
        Note(record, "events }");
    }
    void ShowWarning(const std::string& t) override { warnings.push_back(t); }
    void SetStayOnTop(bool on) override { onTop = on; }
    void KeepAssertingStayOnTop(bool keep) override { assertingOnTop = keep; }
    void ShowDisplayWindow(bool) override {}
    void FocusMessageClear() override { focus = "clear"; }
    void FocusMessageEditor() override { focus = "editor"; }
};

struct FakeDisplay : IDisplayView {
    const IDisplaySource* source = nullptr;
    bool visible = true;
    std::string timeLabel, messageLabel;
    Colour textColour = 0, messageColour = 0;
    // Every text colour given, in order, also those the display already had.
    std::vector<Colour> textColours;
    int arranged = 0;
    Record* record = nullptr;
    bool IsVisible() const override { return visible; }
    void RefreshDisplay() override {
        timeLabel = source->TimeText();
        messageLabel = source->DisplayedMessage();
        ++arranged;
    }
    void SetTimeText(const std::string& t) override { timeLabel = t; }
    void SetTextColour(Colour c) override {
        textColours.push_back(c);
        Note(record, ColourLine(c));
        textColour = c;
    }
    // How often the text colour changed, from the starting 0.
    int ColourChanges() const {
        int changes = 0;
        Colour last = 0;
        for (Colour c : textColours) {
            changes += c != last ? 1 : 0;
            last = c;
        }
        return changes;
    }
    void SetMessageCaption(const std::string& t) override { messageLabel = t; }
    void SetMessageColour(Colour c) override { messageColour = c; }
    void ShowMessageText() override {
        messageLabel = source->DisplayedMessage();
        ++arranged;
    }
    void SetBackColour(Colour, bool) override {}
    void ArrangeDisplay() override { ++arranged; }
    void ApplyDisplayFonts() override {}
    void RefreshTimePie() override {}
    void ApplyBorder() override {}
};

// The engine set up as start-up leaves it with the built-in defaults, a display window present.
struct EngineWorld {
    Record record;
    FakeTimerHost timers;
    FakeClock clock;
    FakeSound sound;
    FakeControlView view;
    FakeDisplay display;
    TTimerEngine engine{view, clock, timers, sound};

    static constexpr Colour kStop = 0xC0C0C0, kRun = 0x008000, kWarn = 0x00FFFF, kPause = 0xFF0000,
                            kExpired = 0x0000FF;

    EngineWorld() {
        auto& c = engine.Controls;
        c.EdStopColour.SetColour(kStop);
        c.EdRunColour.SetColour(kRun);
        c.EdWarnColour.SetColour(kWarn);
        c.EdPauseColour.SetColour(kPause);
        c.EdExpiredColour.SetColour(kExpired);
        for (TSelector* s : {&c.edStopDisplayMode, &c.edPauseDisplayMode, &c.edExpiredDisplayMode,
                             &c.edWarningDisplayMode})
            s->SetItemIndex(0);
        c.edDisplayWidth.SetItemIndex(0);
        c.edSoundTiming.SetText("tick.wav");
        c.edSoundAtEnd.SetText("end.wav");
        display.source = &engine;
        engine.SetDisplay(&display);
        view.record = &record;
        display.record = &record;
        sound.record = &record;
    }

    // Mode, start/warning/auto-pause times as the operator enters them, then Set Start.
    void Prepare(int mode, int start, int warning = 0, int autoPause = 0) {
        auto& c = engine.Controls;
        c.edCounterMode.SetItemIndex(mode);
        engine.Counter.StartTime = start;
        engine.Counter.WarningTime = warning;
        engine.Counter.AutoPauseTime = autoPause;
        engine.ShowTimesInEditors();
        engine.actSetStartTime.Execute();
        sound.log.clear();
        record.clear();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            timers.Advance(engine.SecondTimer->Interval());
    }
    CounterState State() const { return engine.CurrentState(); }
};

} // namespace quorvane::testing
