// SPDX-License-Identifier: GPL-3.0-or-later

// What one WebSocket viewer receives while a cue of a 1,000-cue show stands paused: the offset
// moves once a second and is published each time. Figures: the bytes a second the viewer gets
// (its frames as sent), the bytes a second it got when the whole show went with each offset
// (that message built from the same state), the whole state a viewer gets on connecting, and the
// server's time to read, compare and send the state once a second.
//
// The remote runs in this process on the engine and show of the tests' harness, on virtual
// time: each "second" moves the wall clock and asks the remote to check the offset, as its
// timer does once a second.
#include "RemoteState.hpp"
#include "TRemoteControl.hpp"
#include "TRemoteServer.hpp"
#include "remote/ShowWorld.hpp"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kCues = 1000;
constexpr int kSeconds = 60;
constexpr int kMostViewers = 256;

// A server's text frame around `payload` bytes: its two-byte head and the length that follows.
qint64 FrameBytes(qint64 payload) {
    return payload + 2 + (payload < 126 ? 0 : payload < 65536 ? 2 : 8);
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool WaitFor(const std::function<bool()>& done) {
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(10000);
    while (!done() && deadline.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using namespace quorvane;
    using namespace quorvane::testing;

    ShowWorld world;
    world.Prepare(0, 600);
    std::vector<TCue> cues;
    for (int i = 1; i <= kCues; ++i) {
        TCue cue = CueOf("Session " + std::to_string(i) + ": a talk of an ordinary length", 300);
        cue.Speaker = "Speaker number " + std::to_string(i);
        cue.Warning = 60;
        cues.push_back(cue);
    }
    cues[0].ScheduledStart = kTenOClock;
    world.Open(cues, "Conference.csv");
    world.document.Runner().Load(0);
    world.RunPosted();
    world.engine.actRun.Execute();
    world.Seconds(5);
    world.engine.actPause.Execute();
    world.RunPosted();

    TRemoteControl remote(world.engine, &world.document);
    TRemoteSettings settings;
    settings.Enabled = true;
    settings.Port = 0;
    if (!remote.Apply(settings).isEmpty()) {
        std::fprintf(stderr, "the remote did not start\n");
        return 1;
    }
    TRemoteServer& server = *remote.Server();

    std::vector<QByteArray> received;
    QWebSocket viewer;
    QObject::connect(&viewer, &QWebSocket::textMessageReceived,
                     [&](const QString& text) { received.push_back(text.toUtf8()); });
    viewer.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(remote.Port())));
    if (!WaitFor([&] { return !received.empty(); })) {
        std::fprintf(stderr, "the viewer did not connect\n");
        return 1;
    }
    const qint64 hello = FrameBytes(received.front().size());

    std::vector<double> publishMs;
    qint64 sent = 0;
    qint64 whole = 0;
    for (int second = 0; second < kSeconds; ++second) {
        const std::size_t seen = received.size();
        world.clock.second += 1;
        // Published here as the remote's offset check would, timed alone; the check then finds
        // nothing new to send.
        const auto start = std::chrono::steady_clock::now();
        server.Publish();
        publishMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        remote.CheckOffset();
        if (!WaitFor([&] { return received.size() > seen; })) {
            std::fprintf(stderr, "no change came at second %d\n", second);
            return 1;
        }
        sent += FrameBytes(received.back().size());
        // The same change with the whole show in "changes".
        const QJsonObject state = server.State();
        QJsonObject changes;
        changes[QLatin1String("show")] = state.value(QLatin1String("show"));
        QJsonObject message;
        message[QLatin1String("type")] = QLatin1String("change");
        message[QLatin1String("seq")] = state.value(QLatin1String("seq"));
        message[QLatin1String("changes")] = changes;
        whole += FrameBytes(QJsonDocument(message).toJson(QJsonDocument::Compact).size());
    }
    if (received.size() != static_cast<std::size_t>(kSeconds) + 1) {
        std::fprintf(stderr, "%zu messages for %d seconds\n", received.size() - 1, kSeconds);
        return 1;
    }

    const double after = static_cast<double>(sent) / kSeconds;
    const double before = static_cast<double>(whole) / kSeconds;
    std::printf("show of %d cues, a cue paused, %d seconds of offset changes, one viewer\n", kCues,
                kSeconds);
    std::printf("a change message now, e.g.: %s\n", received.back().constData());
    std::printf("whole state on connecting: %lld bytes\n", static_cast<long long>(hello));
    std::printf("to one viewer: %.1f bytes/s with the show's changed fields; %.1f bytes/s "
                "(%.1f KiB/s) with the whole show: %.0f times less\n",
                after, before, before / 1024.0, before / after);
    std::printf("to %d viewers: %.1f KiB/s now, %.1f MiB/s with the whole show\n", kMostViewers,
                after * kMostViewers / 1024.0, before * kMostViewers / (1024.0 * 1024.0));
    std::printf("server time per offset published (read, compare, send): median %.2f ms, max "
                "%.2f ms\n",
                Median(publishMs), *std::max_element(publishMs.begin(), publishMs.end()));
    return 0;
}
