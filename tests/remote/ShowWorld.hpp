// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The engine with a show document on virtual time, as the program holds them: the document
// exists from the start and no show is open until a test opens one. What the runner posts waits
// until the test lets it run, as the event loop would.

#include "ShowDocument.hpp"
#include "engine/EngineHarness.hpp"
#include "show/PostQueue.hpp"

#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace quorvane::testing {

constexpr std::int32_t kTenOClock = 10 * 3600;

inline TCue CueOf(std::string title, std::int32_t duration) {
    TCue cue;
    cue.Title = std::move(title);
    cue.Duration = duration;
    return cue;
}

struct ShowWorld : EngineWorld {
    // The document's file writer posts from its own thread, hence the lock.
    PostQueue posted;
    TShowDocument document{engine, clock, posted.Poster()};
    QTemporaryDir folder;

    ShowWorld() { clock.second = kTenOClock; }

    // Opens a show of these cues, saved in a file of this name in a folder of its own.
    void Open(const std::vector<TCue>& cues, const std::string& fileName = "Gala night.csv") {
        document.New();
        for (const TCue& cue : cues)
            document.Add(cue);
        document.SaveAs(folder.filePath(QString::fromStdString(fileName)).toStdString());
    }
    // Three cues of a minute, two and three, the first at 10:00.
    void OpenThree() {
        std::vector<TCue> cues{CueOf("Welcome", 60), CueOf("Keynote", 120), CueOf("Panel", 180)};
        cues[0].ScheduledStart = kTenOClock;
        Open(cues);
    }
    void RunPosted() { posted.Run(); }
    // A second of the wall clock and of the engine's tick, then the event loop.
    void Seconds(int n) {
        for (int i = 0; i < n; ++i) {
            clock.second = (clock.second + 1) % 86400;
            timers.Advance(1000);
            RunPosted();
        }
    }
    int Current() const {
        const auto current = document.Runner().Current();
        return current ? static_cast<int>(CueNumber(*current)) : 0;
    }
};

} // namespace quorvane::testing
