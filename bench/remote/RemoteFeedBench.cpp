// SPDX-License-Identifier: GPL-3.0-or-later

// The remote control under load: 200 WebSocket viewers on the loopback address during a count
// at a 100 ms interval. Figures: the latency from each tick to each viewer's receipt of it
// (median and 99th percentile), the timer process's CPU per second of wall time, its memory per
// connected viewer, and the round trip of an HTTP command sent during the count.
//
// The timer runs in a child process of its own (this program with --serve), with the real
// engine, its real Qt timers and the remote control; the viewers and the HTTP client run here.
// Both read the same monotonic clock, so the child's tick times and the receipts compare.
#include "TQtTimerFactory.hpp"
#include "TRemoteControl.hpp"
#include "engine/EngineHarness.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

// 200 viewers each expecting 200 ticks gives up to 40000 latencies, and 200 ticks at 100 ms make a
// count of about 20 s.
constexpr int kViewers = 200;
constexpr int kTicks = 200;
constexpr int kIntervalMs = 100;

// Steady-clock nanoseconds since its epoch; the child's printed tick times are subtracted from
// receipt times taken here, so both sides must use this same function.
qint64 NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reads the resident size from /proc/self/status: a line "VmRSS:   12345 kB" yields 12345 after
// dropping the six-character key and keeping the first field; it returns 0 if the file won't open
// or has no such line.
long ResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// User plus system CPU time in seconds, with seconds and microseconds summed separately: 1 s
// 600000 µs user and 0 s 700000 µs system give 1 + 1.3 = 2.3.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The timer: the engine with real timers and the remote, counting down from 10 minutes.
int Serve(quint16 port) {
    using namespace quorvane::testing;
    // Clock, sound, view and display are fakes; only the timers are real Qt timers, so ticks fire
    // at real intervals.
    FakeClock clock;
    FakeSound sound;
    FakeControlView view;
    FakeDisplay display;
    TQtTimerFactory timers;
    quorvane::TTimerEngine engine(view, clock, timers, sound);
    display.source = &engine;
    engine.SetDisplay(&display);
    engine.Controls.edCounterMode.SetItemIndex(0);
    engine.Controls.edDisplayWidth.SetItemIndex(0);
    engine.Controls.edCounterInterval.SetValue(kIntervalMs);
    engine.Counter.StartTime = 600;
    engine.ShowTimesInEditors();
    engine.actSetStartTime.Execute();

    // Pairs of count and firing time in order of ticks, printed as "tick <count> <ns>" lines once
    // kTicks are gathered.
    std::vector<std::pair<int, qint64>> ticks;
    double cpuAtRun = 0;
    qint64 wallAtRun = 0;
    long residentAtRun = 0;
    // Wraps the tick: the time is taken before SecondTimerTimer, so latency includes the engine's
    // work and its broadcast; ticks past the 200th still run the engine but aren't recorded while
    // the child waits to quit.
    engine.SecondTimer->SetOnTimer([&] {
        const qint64 now = NowNs();
        engine.SecondTimerTimer();
        if (static_cast<int>(ticks.size()) == kTicks)
            return;
        ticks.emplace_back(engine.Counter.Count, now);
        if (static_cast<int>(ticks.size()) == kTicks) {
            // CPU as a percentage of wall time since the run began: 0.5 s of CPU over 20 s prints
            // 2.500.
            const double cpu = CpuSeconds() - cpuAtRun;
            const double wall = static_cast<double>(NowNs() - wallAtRun) / 1e9;
            for (const auto& [count, at] : ticks)
                std::printf("tick %d %lld\n", count, static_cast<long long>(at));
            std::printf("cpu %.3f\n", 100.0 * cpu / wall);
            std::printf("resident_clients %ld\n", residentAtRun);
            std::fflush(stdout);
            // The last tick's state goes out before the timer ends.
            QTimer::singleShot(500, &QCoreApplication::quit);
        }
    });
    // Wraps actRun, keeping its former handler by value, so the baselines are taken as the count
    // starts; by then the parent has all viewers connected, which makes the memory figure the one
    // with viewers.
    engine.actRun.OnExecute = [&, run = engine.actRun.OnExecute] {
        cpuAtRun = CpuSeconds();
        wallAtRun = NowNs();
        residentAtRun = ResidentKiB();
        run();
    };

    quorvane::TRemoteControl remote(engine);
    quorvane::TRemoteSettings settings;
    settings.Enabled = true;
    settings.Port = port;
    // A non-empty string from Apply is an error; the child then exits with 1 without printing
    // ready, and the parent's wait for ready fails.
    if (!remote.Apply(settings).isEmpty())
        return 1;
    // The ready line tells the parent the remote is listening; the flush is needed because stdout
    // is a pipe and would otherwise stay buffered.
    std::printf("resident_alone %ld\nready\n", ResidentKiB());
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// Takes the value at the rounded-down rank of a sorted copy: with 40000 values, p 0.99 picks index
// 39599 (0.99 × 39999 = 39599.01); empty input gives 0.
double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[index];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The same executable run with --serve and a port becomes the child timer process.
    if (argc == 3 && QByteArray(argv[1]) == "--serve")
        return Serve(static_cast<quint16>(QByteArray(argv[2]).toUShort()));

    // Listening without a port lets the system pick a free loopback port; the probe closes as the
    // lambda returns so the child can bind it.
    const quint16 port = [] {
        QTcpServer probe;
        probe.listen(QHostAddress(QHostAddress::LocalHost));
        return probe.serverPort();
    }();
    QProcess timer;
    timer.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--serve"), QString::number(port)});
    QByteArray out;
    // Reads the child's output until its ready line, waiting up to 30 s for each piece; all of it
    // is kept in out, where later lines are parsed too.
    while (!out.contains("ready\n")) {
        if (!timer.waitForReadyRead(30000)) {
            std::fprintf(stderr, "the timer did not start\n");
            return 1;
        }
        out += timer.readAllStandardOutput();
    }

    // Receipt time of each count, per viewer.
    std::vector<std::map<int, qint64>> receipts(kViewers);
    std::vector<std::unique_ptr<QWebSocket>> viewers;
    int connected = 0;
    for (int i = 0; i < kViewers; ++i) {
        auto viewer = std::make_unique<QWebSocket>();
        // i is captured by value so each viewer fills its own map; a "state" message counts as
        // connected, and any count in changes records its first arrival, since emplace ignores a
        // repeat.
        QObject::connect(viewer.get(), &QWebSocket::textMessageReceived,
                         [&receipts, &connected, i](const QString& text) {
                             const qint64 now = NowNs();
                             const QJsonObject message =
                                 QJsonDocument::fromJson(text.toUtf8()).object();
                             if (message[QLatin1String("type")] == QLatin1String("state"))
                                 ++connected;
                             const QJsonObject changes =
                                 message[QLatin1String("changes")].toObject();
                             if (changes.contains(QLatin1String("count")))
                                 receipts[static_cast<std::size_t>(i)].emplace(
                                     changes[QLatin1String("count")].toInt(), now);
                         });
        viewer->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
        viewers.push_back(std::move(viewer));
    }
    // All viewers get up to 60 s to receive a state message before the count begins.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(60000);
    while (connected < kViewers && deadline.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    if (connected < kViewers) {
        std::fprintf(stderr, "only %d viewers connected\n", connected);
        return 1;
    }

    // HTTP commands during the count, one every 50 ms on a fresh connection each; the first
    // one starts the count.
    std::vector<double> roundTrips;
    // Each command uses a fresh socket and POSTs an empty JSON body; its round trip runs from
    // before connecting to the first read that holds the end of the response headers.
    const auto command = [&](const QByteArray& path) {
        auto* socket = new QTcpSocket;
        const qint64 sent = NowNs();
        auto reply = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::connected, [socket, path] {
            socket->write("POST " + path +
                          " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                          "Content-Length: 2\r\n\r\n{}");
        });
        QObject::connect(socket, &QTcpSocket::readyRead, [socket, sent, reply, &roundTrips] {
            *reply += socket->readAll();
            if (reply->contains("\r\n\r\n") && !reply->isEmpty()) {
                roundTrips.push_back(static_cast<double>(NowNs() - sent) / 1e6);
                socket->disconnectFromHost();
                socket->deleteLater();
                reply->clear();
                reply->append('x');
            }
        });
        socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    };
    // /api/run starts the count, and the child takes its CPU, wall and memory baselines at that
    // moment.
    command("/api/run");
    QTimer commands;
    // After it, /api/times every 50 ms, about 400 commands over a 20 s count.
    QObject::connect(&commands, &QTimer::timeout, [&] { command("/api/times"); });
    commands.start(50);
    // The viewers must keep reading while the timer counts: this loop runs until it ends.
    while (timer.state() != QProcess::NotRunning) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        out += timer.readAllStandardOutput();
    }
    commands.stop();
    // The last read picks up output written just before the child ended; the short loop after it
    // lets pending socket events finish.
    out += timer.readAllStandardOutput();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    std::map<int, qint64> ticks;
    double cpu = 0;
    long alone = 0;
    long withViewers = 0;
    // Lines "tick <count> <ns>", "cpu <percent>", "resident_alone <KiB>" and "resident_clients
    // <KiB>" are parsed; anything else, such as blank lines, is skipped.
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 3 && f[0] == "tick")
            ticks[f[1].toInt()] = f[2].toLongLong();
        else if (f.size() == 2 && f[0] == "cpu")
            cpu = f[1].toDouble();
        else if (f.size() == 2 && f[0] == "resident_alone")
            alone = f[1].toLong();
        else if (f.size() == 2 && f[0] == "resident_clients")
            withViewers = f[1].toLong();
    }
    // Every viewer is checked against every recorded tick: latency is receipt minus tick time in
    // milliseconds, and a count the viewer never received adds to missing; ticks are keyed by
    // count, so a repeated count keeps its last time.
    std::vector<double> latencies;
    std::size_t missing = 0;
    for (const auto& viewer : receipts)
        for (const auto& [count, at] : ticks) {
            const auto got = viewer.find(count);
            if (got == viewer.end())
                ++missing;
            else
                latencies.push_back(static_cast<double>(got->second - at) / 1e6);
        }
    std::printf("viewers %d, ticks %zu at %d ms, receipts %zu, missing %zu\n", kViewers,
                ticks.size(), kIntervalMs, latencies.size(), missing);
    std::printf("tick to viewer latency: median %.2f ms, p99 %.2f ms, max %.2f ms\n",
                Percentile(latencies, 0.5), Percentile(latencies, 0.99),
                Percentile(latencies, 1.0));
    std::printf("timer process CPU during the count: %.2f %% of one core\n", cpu);
    // Memory per viewer is the rise from before any viewer connected to the run's start: 30000 and
    // 40000 KiB with 200 viewers give 50.0 KiB.
    std::printf("timer memory: %ld KiB alone, %ld KiB with %d viewers: %.1f KiB per viewer\n",
                alone, withViewers, kViewers, static_cast<double>(withViewers - alone) / kViewers);
    std::printf("HTTP command round trip (%zu commands): median %.2f ms, p99 %.2f ms\n",
                roundTrips.size(), Percentile(roundTrips, 0.5), Percentile(roundTrips, 0.99));
    return 0;
}
