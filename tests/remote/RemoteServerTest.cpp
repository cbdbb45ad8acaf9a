// SPDX-License-Identifier: GPL-3.0-or-later

// The server through real sockets on this machine: raw HTTP for the headers a browser would
// send, Qt's HTTP and WebSocket clients, and liblo's OSC client.
#include "RemoteState.hpp"
#include "TOscReceiver.hpp"
#include "TRemoteControl.hpp"
#include "TRemoteServer.hpp"

#include "engine/EngineHarness.hpp"
#include "remote/NetworkAddress.hpp"
#include "remote/RawWebSocket.hpp"
#include "remote/RemoteFixture.hpp"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <QWebSocket>
#include <functional>
#include <gtest/gtest.h>
#include <lo/lo.h>
#include <map>
#include <memory>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// The same wait as the raw HTTP helpers, so all waits in this file agree.
constexpr int kWait = kHttpWait;

// Raw HTTP to loopback on the started port; Start must run first, since port stays 0 until it
// does.
class RemoteServerTest : public RemoteShowTest {
protected:
    // Post sends the default JSON Content-Type; Get passes empty extra headers, so its request
    // carries no Content-Type at all.
    THttpReply Post(const QByteArray& path, const QByteArray& body = {}) {
        return Exchange(port, Request("POST", path, port, body));
    }
    THttpReply Get(const QByteArray& path) {
        return Exchange(port, Request("GET", path, port, {}, {}));
    }
};

// A WebSocket client that keeps every message it receives.
struct TFeedClient {
    // The origin is handed to QWebSocket's constructor for the upgrade request; the tests give an
    // empty one for a client without an origin.
    explicit TFeedClient(quint16 port, const QString& origin = {})
        : socket(origin) {
        // Every text is parsed; one that is no JSON object is kept as an empty object, so message
        // counts stay exact.
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            messages.push_back(QJsonDocument::fromJson(text.toUtf8()).object());
        });
        // The upgrade and the first message arrive through the event loop, so callers wait with
        // WaitFor.
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
    }
    // Spins the event loop until at least count messages have come or kWait has passed; false on
    // timeout.
    bool WaitFor(std::size_t count) {
        return QTest::qWaitFor([&] { return messages.size() >= count; }, kWait);
    }
    QWebSocket socket;
    std::vector<QJsonObject> messages;
};

} // namespace

// The rows run in order on one server and share its counter: pause first meets a stopped count and
// gets 409, then run succeeds, a second run gets 409 and pause succeeds. Only the "times" row sets
// the start time, to 90, and the closing check shows that no refused row changed it afterwards.
TEST_F(RemoteServerTest, EachEndpointAnswersAsTheOperatorsControlsWould) {
    Start();
    struct Case {
        const char* name;
        QByteArray request;
        int status;
    } cases[] = {
        {"state", Request("GET", "/api/state", port, {}, {}), 200},
        {"the viewer page", Request("GET", "/", port, {}, {}), 200},
        {"pause while stopped", Request("POST", "/api/pause", port), 409},
        {"run", Request("POST", "/api/run", port), 200},
        {"run while running", Request("POST", "/api/run", port), 409},
        {"pause", Request("POST", "/api/pause", port, "{}"), 200},
        {"jump while paused", Request("POST", "/api/jump", port), 200},
        {"set start", Request("POST", "/api/setstart", port), 200},
        {"times", Request("POST", "/api/times", port, R"({"start": 90})"), 200},
        {"a body that is no JSON", Request("POST", "/api/run", port, "{run"), 400},
        {"a JSON array", Request("POST", "/api/run", port, "[]"), 400},
        {"an unknown field", Request("POST", "/api/times", port, R"({"end": 3})"), 400},
        {"out of range", Request("POST", "/api/times", port, R"({"start": 360000})"), 400},
        {"a message of 1001 characters",
         Request("POST", "/api/message", port, R"({"text": ")" + QByteArray(1001, 'a') + "\"}"),
         400},
        {"no such address", Request("GET", "/api/nothing", port, {}, {}), 404},
        {"no files from disk", Request("GET", "/etc/passwd", port, {}, {}), 404},
        {"a command by GET", Request("GET", "/api/run", port, {}, {}), 405},
        {"state by POST", Request("POST", "/api/state", port), 405},
        {"a browser's pre-flight", Request("OPTIONS", "/api/run", port, {}, {}), 405},
        {"a command as a form",
         Request("POST", "/api/run", port, {}, "Content-Type: text/plain\r\n"), 415},
        {"a body over 16 KiB",
         Request("POST", "/api/message", port, QByteArray(16 * 1024 + 1, ' ')), 413},
        {"a foreign Host header",
         Request("GET", "/api/state", port, {}, {},
                 "rebound.example.com:" + QByteArray::number(port)),
         403},
        {"a command from a page of another site",
         Request("POST", "/api/run", port, {},
                 "Content-Type: application/json\r\nOrigin: http://evil.example\r\n"),
         403},
        {"localhost by name", Request("GET", "/api/state", port, {}, {}, "localhost"), 200},
    };
    // Each row goes out on a fresh connection through Exchange.
    for (const Case& c : cases) {
        const THttpReply reply = Exchange(port, c.request);
        EXPECT_EQ(reply.Status, c.status) << c.name << ": " << reply.Body.toStdString();
        // Whatever the request or its answer, no response carries any Access-Control header.
        EXPECT_FALSE(reply.Head.toLower().contains("access-control-")) << c.name;
        // Every refusal, from 400 to 415, says why in a non-empty "error" field of a JSON body.
        if (c.status >= 400) {
            EXPECT_FALSE(reply.Json().value(QLatin1String("error")).toString().isEmpty()) << c.name;
        }
    }
    EXPECT_EQ(world.engine.Counter.StartTime, 90);
}

// The head announces 104857600 bytes, which is 100 MiB, and up to 64 chunks of 64 KiB follow; the
// server must answer 413 and close while the body is still arriving.
TEST_F(RemoteServerTest, AHugeBodyIsRefusedBeforeItIsReadWhole) {
    Start();
    QTcpSocket socket;
    QByteArray reply;
    // Read as it comes: a closed socket drops what it still holds.
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { reply += socket.readAll(); });
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    ASSERT_TRUE(socket.waitForConnected(kWait));
    // A body announced and sent far beyond the limit, as a flood would.
    socket.write("POST /api/message HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                 "application/json\r\nContent-Length: 104857600\r\n\r\n");
    const QByteArray chunk(64 * 1024, 'a');
    // Stops writing as soon as the server has closed, so the loop sends at most 4 MiB.
    for (int i = 0; i < 64 && socket.state() == QAbstractSocket::ConnectedState; ++i) {
        socket.write(chunk);
        (void)QTest::qWaitFor([&] { return socket.bytesToWrite() == 0; }, 1000);
    }
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, kWait))
        << "the connection is closed";
    // The status line is the first thing the server sent on this connection.
    EXPECT_TRUE(reply.startsWith("HTTP/1.1 413")) << reply.left(40).toStdString();
    // A new request afterwards shows the server still serving.
    EXPECT_EQ(Get("/api/state").Status, 200) << "the server goes on";
}

// A command's answer is the whole state after it: its seq is above the one read before, and apart
// from seq it equals RemoteStateJson of the engine.
TEST_F(RemoteServerTest, ACommandAnswersWithTheNewStateAndAGrowingSequence) {
    Start();
    const QJsonObject before = Get("/api/state").Json();
    const THttpReply reply = Post("/api/run");
    ASSERT_EQ(reply.Status, 200);
    const QJsonObject after = reply.Json();
    EXPECT_EQ(after.value(QLatin1String("state")).toString(), QStringLiteral("running"));
    EXPECT_GT(after.value(QLatin1String("seq")).toInteger(),
              before.value(QLatin1String("seq")).toInteger());
    QJsonObject expected = RemoteStateJson(world.engine);
    // seq is copied from the answer into the expected object, so the comparison judges every other
    // field.
    expected[QLatin1String("seq")] = after.value(QLatin1String("seq"));
    EXPECT_EQ(after, expected);
    // GET / serves the viewer page as HTML.
    EXPECT_TRUE(Get("/").Body.contains("<html")) << "the embedded viewer";
}

// For each kind of command, sixty requests arrive from loopback at once and between one and ten
// must be refused with 429. The report is among them though it is a GET.
TEST(RemoteServerFlood, TooManyCommandsASecondFromOneAddressAreRefused) {
    const struct {
        const char* name;
        QByteArray path;
        QByteArray body;
        const char* method = "POST";
    } cases[] = {
        {"times", "/api/times", "{}"},
        {"next, the show's", "/api/next", "{}"},
        {"load", "/api/load", R"({"number": 1})"},
        {"add a minute", "/api/addminute", {}},
        {"blackout", "/api/blackout", R"({"on": true})"},
        {"attention", "/api/attention", {}},
        // A report is read from the log and made on the UI thread: it counts as a command.
        {"the report", "/api/report", {}, "GET"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A remote of its own, whose guard has counted nothing yet.
        RemoteShow remote;
        // The same count as RemoteShowTest prepares, and the show opened so the show commands and
        // the report can succeed.
        remote.world.Prepare(0, 5, 2);
        ASSERT_NO_FATAL_FAILURE(remote.Start());
        remote.world.OpenThree();
        const quint16 port = remote.port;
        // Sixty commands sent at once on sixty connections.
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        // All sixty connect first and none writes until every one is connected, so the requests
        // reach the server close together.
        for (int i = 0; i < 60; ++i) {
            sockets.push_back(std::make_unique<QTcpSocket>());
            sockets.back()->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return std::all_of(sockets.begin(), sockets.end(), [](const auto& s) {
                    return s->state() == QAbstractSocket::ConnectedState;
                });
            },
            kWait));
        for (auto& s : sockets)
            s->write(Request(c.method, c.path, port, c.body));
        std::vector<QByteArray> replies(sockets.size());
        // A reply counts once its head has arrived; its body is not needed.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                bool all = true;
                for (std::size_t i = 0; i < sockets.size(); ++i) {
                    replies[i] += sockets[i]->readAll();
                    all = all && replies[i].contains("\r\n\r\n");
                }
                return all;
            },
            kWait));
        // Only the status line tells a refusal, which is answered with 429.
        int refused = 0;
        for (const QByteArray& r : replies)
            refused += r.startsWith("HTTP/1.1 429") ? 1 : 0;
        EXPECT_GE(refused, 1);
        EXPECT_LE(refused, 10);
    }
}

// Other computers: the state is open to watch, each command needs the PIN, and five wrong PINs
// lock the address out even from the state, while loopback stays served.
TEST_F(RemoteServerTest, OtherComputersNeedThePinAndAreLockedOutAfterFiveWrongOnes) {
    const QHostAddress network = NetworkAddress();
    if (network.isNull())
        GTEST_SKIP() << "this machine has no network address besides the loopback one";
    TRemoteSettings settings;
    settings.Listen = RemoteListen::Network;
    settings.PIN = "2468";
    Start(settings);
    QNetworkAccessManager client;
    // post sends an empty JSON object, with the PIN header only when pin is given; it returns the
    // HTTP status, or 0 when no reply came in time.
    const auto post = [&](const QByteArray& path, const char* pin) {
        QNetworkRequest request(QUrl(QStringLiteral("http://%1:%2%3")
                                         .arg(network.toString())
                                         .arg(port)
                                         .arg(QString::fromLatin1(path))));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        if (pin)
            request.setRawHeader("X-Quorvane-PIN", pin);
        std::unique_ptr<QNetworkReply> reply(client.post(request, QByteArray("{}")));
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, kWait));
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    };
    const auto get = [&](const QByteArray& path) {
        std::unique_ptr<QNetworkReply> reply(
            client.get(QNetworkRequest(QUrl(QStringLiteral("http://%1:%2%3")
                                                .arg(network.toString())
                                                .arg(port)
                                                .arg(QString::fromLatin1(path))))));
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, kWait));
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    };
    EXPECT_EQ(get("/api/state"), 200);
    EXPECT_EQ(post("/api/times", nullptr), 401);
    EXPECT_EQ(post("/api/times", "2468"), 200);
    // Five wrong PINs after a right one: the earlier success neither resets nor excuses them.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(post("/api/times", "1111"), 401) << i;
    // Locked out, the same address gets 403 even for the state it could watch before.
    EXPECT_EQ(post("/api/times", "2468"), 403) << "locked out, even with the right PIN";
    EXPECT_EQ(get("/api/state"), 403);
    // Post goes over loopback, which the lock-out of the network address does not touch.
    EXPECT_EQ(Post("/api/times").Status, 200) << "the loopback address is another address";

    // Without a PIN set, other computers may watch but not control.
    settings.PIN.clear();
    // Applied again with the PIN cleared.
    Start(settings);
    // A new client manager, so no connection carries over from the manager used above.
    QNetworkAccessManager fresh;
    QNetworkRequest request(
        QUrl(QStringLiteral("http://%1:%2/api/run").arg(network.toString()).arg(port)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // The PIN header is present but empty; with no PIN set, the command is still refused with 403.
    request.setRawHeader("X-Quorvane-PIN", "");
    std::unique_ptr<QNetworkReply> reply(fresh.post(request, QByteArray()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, kWait));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 403);
}

// The default settings listen on loopback only; a connection to this machine's network address
// must fail with a recorded socket error instead of being answered.
TEST_F(RemoteServerTest, TheLoopbackSettingListensOnTheLoopbackAddressOnly) {
    const QHostAddress network = NetworkAddress();
    if (network.isNull())
        GTEST_SKIP() << "this machine has no network address besides the loopback one";
    Start();
    QTcpSocket socket;
    socket.connectToHost(network, port);
    EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; },
                                kWait));
    EXPECT_NE(socket.error(), QAbstractSocket::UnknownSocketError);
}

// The first message is the whole state. Then each tick of the five-second count must produce a
// message, the time texts carried by the changes must run from 00:00:04 to 00:00:00 in order, and
// seq must rise by exactly one a message.
TEST_F(RemoteServerTest, AWebSocketClientSeesEveryTimeTextInOrderWithoutGaps) {
    Start();
    TFeedClient client(port);
    ASSERT_TRUE(client.WaitFor(1));
    EXPECT_EQ(client.messages[0].value(QLatin1String("type")).toString(), QStringLiteral("state"));

    // actRun is the operator's own action; the feed reports it as it would a remote command.
    world.engine.actRun.Execute();
    for (int tick = 0; tick < 5; ++tick) {
        const std::size_t seen = client.messages.size();
        // One tick at a time, waiting for a message after each, so every tick is seen before the
        // next.
        world.Ticks(1);
        ASSERT_TRUE(client.WaitFor(seen + 1)) << tick;
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return world.engine.CurrentState() == CounterState::Expired; }, kWait));
    // A short pause lets any message sent on expiry arrive before the list is read.
    QTest::qWait(50);
    std::vector<QString> times;
    // The seq and state of the first message seed the walk; each later message must carry seq one
    // above the one before it.
    qint64 sequence = client.messages[0].value(QLatin1String("seq")).toInteger();
    QString state = client.messages[0]
                        .value(QLatin1String("state"))
                        .toObject()
                        .value(QLatin1String("state"))
                        .toString();
    for (std::size_t i = 1; i < client.messages.size(); ++i) {
        const QJsonObject& m = client.messages[i];
        EXPECT_EQ(m.value(QLatin1String("seq")).toInteger(), ++sequence) << "message " << i;
        const QJsonObject changes = m.value(QLatin1String("changes")).toObject();
        // Not every change holds the time; only those that do are collected.
        if (changes.contains(QLatin1String("time")))
            times.push_back(changes.value(QLatin1String("time")).toString());
        if (changes.contains(QLatin1String("state")))
            state = changes.value(QLatin1String("state")).toString();
    }
    const std::vector<QString> expected{QStringLiteral("00:00:04"), QStringLiteral("00:00:03"),
                                        QStringLiteral("00:00:02"), QStringLiteral("00:00:01"),
                                        QStringLiteral("00:00:00")};
    EXPECT_EQ(times, expected);
    EXPECT_EQ(state, QStringLiteral("expired"));
}

// Commands over the WebSocket get the same statuses as over HTTP, as "answer" messages that echo
// the request's id and carry the new state.
TEST_F(RemoteServerTest, AWebSocketClientSendsCommandsAndGetsTheSameAnswers) {
    Start();
    TFeedClient client(port);
    ASSERT_TRUE(client.WaitFor(1));
    // Change messages may arrive between a command and its answer, so send looks among the new
    // messages for the first answer; it returns an empty object on timeout, which fails the
    // checks.
    const auto send = [&](const char* json) {
        const std::size_t seen = client.messages.size();
        client.socket.sendTextMessage(QString::fromUtf8(json));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (std::size_t i = seen; i < client.messages.size(); ++i)
                    if (client.messages[i].value(QLatin1String("type")) == QLatin1String("answer"))
                        return true;
                return false;
            },
            kWait));
        for (std::size_t i = seen; i < client.messages.size(); ++i)
            if (client.messages[i].value(QLatin1String("type")) == QLatin1String("answer"))
                return client.messages[i];
        return QJsonObject();
    };
    QJsonObject answer = send(R"({"command": "run", "id": 7})");
    EXPECT_EQ(answer.value(QLatin1String("status")).toInt(), 200);
    EXPECT_EQ(answer.value(QLatin1String("id")).toInt(), 7);
    EXPECT_EQ(world.engine.CurrentState(), CounterState::Running);
    // Run while running is 409, an unknown command 404, a negative start 400 and text that is no
    // JSON 400.
    EXPECT_EQ(send(R"({"command": "run"})").value(QLatin1String("status")).toInt(), 409);
    EXPECT_EQ(send(R"({"command": "fly"})").value(QLatin1String("status")).toInt(), 404);
    EXPECT_EQ(send(R"({"command": "times", "start": -4})").value(QLatin1String("status")).toInt(),
              400);
    EXPECT_EQ(send("not json").value(QLatin1String("status")).toInt(), 400);
    answer = send(R"({"command": "message", "text": "Two minutes"})");
    EXPECT_EQ(answer.value(QLatin1String("status")).toInt(), 200);
    EXPECT_EQ(world.engine.MessageText(), "Two minutes");
    // The answer's own state already shows the message as visible.
    EXPECT_TRUE(answer.value(QLatin1String("state"))
                    .toObject()
                    .value(QLatin1String("message"))
                    .toObject()
                    .value(QLatin1String("visible"))
                    .toBool());
}

// The Origin of an upgrade must be this server itself, and a missing one is also taken. Another
// site, this host on another port, and the "null" origin of a page from a file are refused before
// any message is sent.
TEST_F(RemoteServerTest, AWebSocketFromAnotherSiteIsRefusedAtTheUpgrade) {
    Start();
    struct Case {
        const char* name;
        QString origin;
        bool accepted;
    } cases[] = {
        {"no origin", {}, true},
        {"the viewer's own origin", QStringLiteral("http://127.0.0.1:%1").arg(port), true},
        {"localhost", QStringLiteral("http://localhost:%1").arg(port), true},
        {"another site", QStringLiteral("http://evil.example"), false},
        {"this host on another port", QStringLiteral("http://127.0.0.1:%1").arg(port + 1), false},
        {"a page from a file", QStringLiteral("null"), false},
    };
    for (const Case& c : cases) {
        TFeedClient client(port, c.origin);
        if (c.accepted) {
            // An accepted client receives the state as its first message.
            EXPECT_TRUE(client.WaitFor(1)) << c.name;
        } else {
            // A refused client ends unconnected and has received nothing.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return client.socket.state() == QAbstractSocket::UnconnectedState; }, kWait))
                << c.name;
            EXPECT_TRUE(client.messages.empty()) << c.name;
        }
    }
    // The same refusal seen raw: an ordinary HTTP answer with status 403, which Exchange reads
    // like any other response.
    const THttpReply raw = Exchange(
        port, "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
              "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
              "Origin: http://evil.example\r\n\r\n");
    EXPECT_EQ(raw.Status, 403);
}

// OSC over UDP to the server's port: five valid messages run, malformed ones of every kind are
// counted as ignored while the receiver keeps listening, and a valid command the counter cannot
// take just then is counted as refused.
TEST_F(RemoteServerTest, OscCommandsRunAndMalformedPacketsAreIgnored) {
    Start();
    TOscReceiver* osc = remote.Osc();
    ASSERT_NE(osc, nullptr);
    // liblo sends to the same port number the HTTP server uses; lo_address_new gives a UDP target.
    lo_address target = lo_address_new("127.0.0.1", std::to_string(port).c_str());
    lo_send(target, "/quorvane/start", "i", 42);
    // The start time comes from the integer argument.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.engine.Counter.StartTime == 42; }, kWait));
    lo_send(target, "/quorvane/setstart", "");
    lo_send(target, "/quorvane/run", "");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return world.engine.CurrentState() == CounterState::Running; }, kWait));
    // The count holds 42 after setstart and run, so setstart took over the start time set before
    // it.
    EXPECT_EQ(world.engine.Counter.Count, 42);
    lo_send(target, "/quorvane/message", "s", "Thank you");
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.engine.MessageShowing(); }, kWait));
    EXPECT_EQ(world.engine.MessageText(), "Thank you");
    lo_send(target, "/quorvane/message/clear", "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.engine.MessageShowing(); }, kWait));
    // Five executed: start, setstart, run, message and message/clear.
    EXPECT_EQ(osc->Executed(), 5);

    // Wrong types, unknown addresses, missing arguments and bytes that are no OSC at all.
    const int executed = osc->Executed();
    lo_send(target, "/quorvane/start", "s", "60");
    lo_send(target, "/quorvane/start", "f", 60.0f);
    lo_send(target, "/quorvane/start", "");
    lo_send(target, "/quorvane/explode", "");
    lo_send(target, "/quorvane/message", "i", 3);
    // Raw datagrams: plain text, a run message whose type tag promises an int with no bytes for
    // it, a single zero byte, and a bundle header with nothing after it.
    QUdpSocket raw;
    for (const QByteArray& bytes :
         {QByteArray("garbage"), QByteArray("/quorvane/run\0\0\0,i\0\0", 20), QByteArray(1, '\0'),
          QByteArray("#bundle\0", 8)})
        raw.writeDatagram(bytes, QHostAddress(QHostAddress::LocalHost), port);
    // Nine malformed inputs were sent; the wait ends once six of them are counted as ignored.
    ASSERT_TRUE(QTest::qWaitFor([&] { return osc->Ignored() >= 6; }, kWait)) << osc->Ignored();
    // A valid pause after the malformed input runs, so the receiver is still listening.
    lo_send(target, "/quorvane/pause", "");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return world.engine.CurrentState() == CounterState::Paused; }, kWait))
        << "still listening";
    EXPECT_EQ(osc->Executed(), executed + 1);
    // Still 42, so none of the malformed start messages changed it.
    EXPECT_EQ(world.engine.Counter.StartTime, 42);
    // A second pause is well formed but disabled while paused: counted as refused, not ignored.
    lo_send(target, "/quorvane/pause", "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return osc->Refused() == 1; }, kWait))
        << "pause while paused is disabled";
    // lo_address_new allocated the target; it is freed here.
    lo_address_free(target);
}

// The display settings are set over HTTP, WebSocket and OSC, and each change reaches every feed
// client inside "changes.screens".
TEST_F(RemoteServerTest, TheDisplayWindowsScreenSettingsAreSetOverEachWayIn) {
    Start();
    TControls& c = world.engine.Controls;
    TFeedClient client(port);
    ASSERT_TRUE(client.WaitFor(1));
    // The screens the state lists are the ones the program sees.
    const QJsonArray connected = client.messages.front()
                                     .value(QLatin1String("state"))
                                     .toObject()
                                     .value(QLatin1String("screens"))
                                     .toObject()
                                     .value(QLatin1String("connected"))
                                     .toArray();
    // The connected screens in the first state match what Qt reports, in count and first name.
    ASSERT_EQ(connected.size(), QGuiApplication::screens().size());
    const QString screenName = QGuiApplication::screens().first()->name();
    EXPECT_EQ(connected.first().toObject().value(QLatin1String("name")).toString(), screenName);
    // The newest message that carried a screens change, or an empty object when none did.
    const auto lastScreens = [&] {
        for (auto it = client.messages.rbegin(); it != client.messages.rend(); ++it) {
            const QJsonObject changes = it->value(QLatin1String("changes")).toObject();
            if (changes.contains(QLatin1String("screens")))
                return changes.value(QLatin1String("screens")).toObject();
        }
        return QJsonObject();
    };
    // pushed waits until that newest screens change holds value under key.
    const auto pushed = [&](const char* key, const QJsonValue& value) {
        return QTest::qWaitFor([&] { return lastScreens().value(QLatin1String(key)) == value; },
                               kWait);
    };

    // HTTP, and every client hears of it.
    ASSERT_EQ(Post("/api/fittime", R"({"on": true})").Status, 200);
    EXPECT_TRUE(c.cbFitTime.Checked());
    EXPECT_TRUE(pushed("fitTime", true));
    // A name that no connected screen has is 409 with an error quoting the name; "yes" as the flag
    // is 400 because it is a text, not a boolean.
    const THttpReply wrongScreen = Post("/api/screen", R"({"name": "HDMI-9"})");
    EXPECT_EQ(wrongScreen.Status, 409);
    EXPECT_EQ(wrongScreen.Json().value(QLatin1String("error")).toString(),
              QStringLiteral("no screen named \"HDMI-9\" is connected"));
    EXPECT_EQ(Post("/api/fullscreen", R"({"on": "yes"})").Status, 400);

    // WebSocket.
    client.socket.sendTextMessage(QStringLiteral(R"({"command": "fitmessage", "on": true})"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.cbFitMessage.Checked(); }, kWait));
    EXPECT_TRUE(pushed("fitMessage", true));

    // OSC: true and false as OSC has them, or as 1 and 0.
    lo_address target = lo_address_new("127.0.0.1", std::to_string(port).c_str());
    // "T" and "F" are OSC's true and false, tags with no argument bytes; the integers 0 and 1 are
    // taken as well.
    lo_send(target, "/quorvane/fullscreen", "T");
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.MnFullScreen.Checked(); }, kWait));
    EXPECT_TRUE(pushed("fullScreen", true));
    lo_send(target, "/quorvane/fullscreen", "i", 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.MnFullScreen.Checked(); }, kWait));
    lo_send(target, "/quorvane/fittime", "F");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.cbFitTime.Checked(); }, kWait));
    // The first screen by its name, as an OSC string.
    lo_send(target, "/quorvane/screen", "s", screenName.toUtf8().constData());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return c.MnDisplayScreen.Text() == screenName.toStdString(); }, kWait));
    EXPECT_TRUE(pushed("display", screenName));
    TOscReceiver* osc = remote.Osc();
    // Baselines for the four messages that follow, two refused and two ignored as their comments
    // say.
    const int refused = osc->Refused();
    const int ignored = osc->Ignored();
    lo_send(target, "/quorvane/fullscreen", "i", 2);     // no flag: refused
    lo_send(target, "/quorvane/screen", "s", "nowhere"); // not connected: refused
    lo_send(target, "/quorvane/fitmessage", "f", 1.0f);  // a float: ignored
    lo_send(target, "/quorvane/screen", "i", 1);         // a number for a name: ignored
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return osc->Refused() == refused + 2 && osc->Ignored() == ignored + 2; }, kWait))
        << osc->Refused() << " refused, " << osc->Ignored() << " ignored";
    // None of the four changed the full screen or the display screen.
    EXPECT_FALSE(c.MnFullScreen.Checked());
    EXPECT_EQ(c.MnDisplayScreen.Text(), screenName.toStdString());
    lo_address_free(target);

    // The operator's own change reaches the remote too.
    c.MnDisplayScreen.SetText("");
    // A change the operator makes in the window reaches the feed as well, here the display screen
    // cleared.
    EXPECT_TRUE(pushed("display", QString()));
}

// A port held by another listener: Apply returns an error naming the port, the remote does not
// run, and switching it off afterwards reports nothing.
TEST_F(RemoteServerTest, APortInUseIsReportedAndNothingListens) {
    QTcpServer occupant;
    // Loopback on a port the system picks.
    ASSERT_TRUE(occupant.listen(QHostAddress(QHostAddress::LocalHost)));
    TRemoteSettings settings;
    settings.Enabled = true;
    settings.Port = occupant.serverPort();
    const QString error = remote.Apply(settings);
    EXPECT_TRUE(error.contains(QString::number(occupant.serverPort()))) << error.toStdString();
    EXPECT_FALSE(remote.Running());
    // Switched off, nothing is listening and nothing is reported.
    settings.Enabled = false;
    EXPECT_EQ(remote.Apply(settings), QString());
}

// kMostWebSocketClients viewers are served; one more upgrade gets 503, and after one viewer leaves
// a new one is served again.
TEST_F(RemoteServerTest, AtMost256WebSocketClientsAreServed) {
    Start();
    std::vector<std::unique_ptr<TFeedClient>> clients;
    for (int i = 0; i < TRemoteServer::kMostWebSocketClients; ++i)
        clients.push_back(std::make_unique<TFeedClient>(port));
    // Each client has its first message, so all have been taken on by the server.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(clients.begin(), clients.end(),
                               [](const auto& c) { return !c->messages.empty(); });
        },
        kWait));
    // A raw upgrade with no Origin header still counts against the limit.
    const THttpReply refused = Exchange(
        port, "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
              "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
    EXPECT_EQ(refused.Status, 503);
    // One leaves; its place is free again.
    clients.front()->socket.close();
    // Waits until the server has counted the leaving client out, so the late client does not meet
    // the full limit.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return remote.Server()->WebSocketClients() < TRemoteServer::kMostWebSocketClients; },
        kWait));
    TFeedClient late(port);
    EXPECT_TRUE(late.WaitFor(1));
}

// Three refused upgrades: a foreign Host, a foreign Origin and an address locked out by wrong
// PINs. Each gets one HTTP answer with no CORS header, never receives the state, and the run
// command sent together with the upgrade never runs.
TEST_F(RemoteServerTest, ARefusedUpgradeGetsOneAnswerAndNeverJoinsTheFeed) {
    const QHostAddress network = NetworkAddress();
    TRemoteSettings settings;
    settings.Listen = RemoteListen::Network;
    settings.PIN = "2468";
    Start(settings);
    // Without a network address the lock-out is not set up, and its case below is skipped.
    if (!network.isNull()) {
        // Lock the network address out with wrong PINs.
        for (int i = 0; i < TRemoteGuard::kWrongPinsAllowed; ++i)
            Exchange(port,
                     Request("POST", "/api/run", port, "{}",
                             "Content-Type: application/json\r\nX-Quorvane-PIN: 1\r\n"),
                     network);
    }
    const QByteArray own = "127.0.0.1";
    struct Case {
        const char* name;
        QByteArray headers;
        QByteArray host;
        QHostAddress from;
        int status;
    } cases[] = {
        {"a foreign Host", {}, "evil.example", QHostAddress(QHostAddress::LocalHost), 403},
        {"a foreign Origin", "Origin: http://evil.example\r\n", own,
         QHostAddress(QHostAddress::LocalHost), 403},
        {"a locked-out address", {}, network.toString().toLatin1(), network, 403},
    };
    for (const Case& c : cases) {
        // network is null on a machine without one, and so is the third case's source address.
        if (c.from.isNull())
            continue;
        SCOPED_TRACE(c.name);
        TRawWebSocket client(port, c.headers, c.host, c.from);
        // A command sent at once, as an attacker would before reading the answer.
        client.SendTogether({R"({"command": "run"})"});
        // ReadToEnd takes everything up to the close, so a second answer or any feed message would
        // be seen.
        const QByteArray all = client.ReadToEnd();
        // Exactly one status line: the frame sent behind the upgrade is not read as another
        // request.
        EXPECT_EQ(all.count("HTTP/1.1 "), 1) << all.toStdString();
        EXPECT_TRUE(all.startsWith("HTTP/1.1 " + QByteArray::number(c.status)))
            << all.toStdString();
        EXPECT_FALSE(all.toLower().contains("access-control-")) << all.toStdString();
        EXPECT_FALSE(all.contains("\"type\":\"state\"")) << all.toStdString();
    }
    // None of the refused clients joined the feed, and the counter is still stopped, so the run
    // never happened.
    EXPECT_EQ(remote.Server()->WebSocketClients(), 0);
    EXPECT_EQ(world.State(), CounterState::Stopped);

    // An accepted upgrade carries no CORS header either.
    TRawWebSocket accepted(port);
    // An accepted upgrade from loopback with default headers.
    ASSERT_TRUE(accepted.Upgraded()) << accepted.Head().toStdString();
    EXPECT_FALSE(accepted.Head().toLower().contains("access-control-"))
        << accepted.Head().toStdString();
    EXPECT_TRUE(accepted.Head().contains("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo="));
    // Its first message is the whole state.
    EXPECT_EQ(accepted.Messages(1).front().value(QLatin1String("type")), QLatin1String("state"));
}

// A change made straight into the counter, with no notice, is published when the next viewer
// arrives: the first viewer gets it as a change, and the second viewer's state carries that
// change's seq, so the state it starts from already includes the change.
TEST_F(RemoteServerTest, ANewViewerGetsTheWholeStateBeforeAnyChange) {
    Start();
    TRawWebSocket first(port);
    ASSERT_TRUE(first.Upgraded());
    // Takes the first viewer's initial state off the socket.
    first.Messages(1);
    // A change that no notice announced: the next client's arrival publishes it.
    world.engine.Counter.Count = 123;
    TRawWebSocket second(port);
    ASSERT_TRUE(second.Upgraded());
    const std::vector<QJsonObject> messages = second.Messages(1);
    EXPECT_EQ(messages.front().value(QLatin1String("type")), QLatin1String("state"));
    EXPECT_TRUE(Eventually([&] { return first.Received().size() >= 2; }))
        << "the first client hears of the change";
    // The seq of the first viewer's newest message, the change published on the second's arrival.
    const qint64 changeSeq = first.Received().back().value(QLatin1String("seq")).toInteger();
    EXPECT_EQ(messages.front().value(QLatin1String("seq")).toInteger(), changeSeq);
}

// Three connections against the server's deadlines: one silent, one whose head trickles in a byte
// at a time, and one kept alive after a full answer. The server closes each, having sent at most
// one answer.
TEST_F(RemoteServerTest, SlowAndIdleConnectionsAreClosedAtTheirDeadlines) {
    Start();
    // Short deadlines, so that each connection is closed within the test's waiting time.
    remote.Server()->SetConnectionDeadlines(300, 600);
    const auto open = [&] {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        EXPECT_TRUE(socket->waitForConnected(kWait));
        return socket;
    };
    // Collects until the server closes the connection, then takes what came with the close.
    const auto readToEnd = [](QTcpSocket& socket) {
        QByteArray all;
        EXPECT_TRUE(Eventually([&] {
            all += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        }));
        return all + socket.readAll();
    };
    // Says nothing at all.
    auto silent = open();
    // The silent connection is closed without any answer.
    EXPECT_EQ(readToEnd(*silent), QByteArray());

    // A head that trickles in, a byte at a time, never completes within the deadline.
    auto slow = open();
    QTimer trickle;
    // The timer writes one byte every 50 ms while the connection lasts, so bytes keep coming but
    // the head never ends.
    QObject::connect(&trickle, &QTimer::timeout, [&] {
        if (slow->state() == QAbstractSocket::ConnectedState)
            slow->write("X");
    });
    slow->write("GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ");
    trickle.start(50);
    const QByteArray slowAnswer = readToEnd(*slow);
    // 408, once: steady bytes do not keep the head's deadline from running out.
    EXPECT_TRUE(slowAnswer.startsWith("HTTP/1.1 408")) << slowAnswer.toStdString();
    EXPECT_EQ(slowAnswer.count("HTTP/1.1 "), 1);

    // A kept-alive connection answers, then closes when nothing more comes.
    auto idle = open();
    // A complete request: one 200 answer, then the connection is closed once it has idled.
    idle->write(Request("GET", "/api/state", port, {}, {}));
    const QByteArray idleAnswer = readToEnd(*idle);
    EXPECT_TRUE(idleAnswer.startsWith("HTTP/1.1 200")) << idleAnswer.left(40).toStdString();
    EXPECT_EQ(idleAnswer.count("HTTP/1.1 "), 1);
    // The server's count of open connections falls back to zero.
    EXPECT_TRUE(Eventually([&] { return remote.Server()->Connections() == 0; }));
}

// From the network address, connections beyond kMostConnectionsPerAddress are turned away, while
// loopback is still served and the share comes back when the held connections close.
TEST_F(RemoteServerTest, OneOtherComputerCannotTakeEveryConnection) {
    const QHostAddress network = NetworkAddress();
    if (network.isNull())
        GTEST_SKIP() << "this machine has no network address besides the loopback one";
    TRemoteSettings settings;
    settings.Listen = RemoteListen::Network;
    Start(settings);
    // Opens count connections to the address to and waits until all are connected.
    const auto connectFrom = [&](const QHostAddress& to, int count) {
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < count; ++i) {
            sockets.push_back(std::make_unique<QTcpSocket>());
            sockets.back()->connectToHost(to, port);
        }
        EXPECT_TRUE(Eventually([&] {
            return std::all_of(sockets.begin(), sockets.end(), [](const auto& s) {
                return s->state() == QAbstractSocket::ConnectedState;
            });
        }));
        return sockets;
    };
    const int most = TRemoteServer::kMostConnectionsPerAddress;
    // Held open without sending a request.
    auto held = connectFrom(network, most);
    // The server has counted all of them before the extra one is opened.
    ASSERT_TRUE(Eventually([&] { return remote.Server()->Connections() == most; }));
    // One more from the same computer is turned away with one answer and nothing read.
    auto extra = connectFrom(network, 1);
    // The refusal is read as it comes, since the server closes at once.
    QByteArray refusal;
    EXPECT_TRUE(Eventually([&] {
        refusal += extra.front()->readAll();
        return extra.front()->state() == QAbstractSocket::UnconnectedState;
    }));
    EXPECT_TRUE(refusal.startsWith("HTTP/1.1 503")) << refusal.toStdString();
    // This machine's own clients are not counted against that computer's share.
    EXPECT_EQ(Get("/api/state").Status, 200);
    // Destroying the sockets closes their connections.
    held.clear();
    EXPECT_TRUE(Eventually([&] { return remote.Server()->Connections() == 0; }));
    // The share is free again.
    auto again = connectFrom(network, 1);
    // The Host header names the network address, the one the request was sent to.
    again.front()->write(Request("GET", "/api/state", port, {}, {}, network.toString().toLatin1()));
    QByteArray answer;
    EXPECT_TRUE(Eventually([&] {
        answer += again.front()->readAll();
        return answer.contains("\r\n\r\n");
    }));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.toStdString();
}

// A WebSocket sends 2000 commands in one write: the server closes it after answering no more than
// kMostFramesPerSecond, counts it out, and serves another client as before.
TEST_F(RemoteServerTest, AWebSocketFloodingMessagesIsClosedAndTheRestDropped) {
    Start();
    TRawWebSocket flood(port);
    ASSERT_TRUE(flood.Upgraded());
    // Takes the state message first, so only answers remain to be counted.
    flood.Messages(1);
    std::vector<QByteArray> frames(2000, R"({"command": "times", "start": 60})");
    flood.SendTogether(frames);
    // Closed after at most a second's worth of answers; the close may cut off what the server
    // still had to send, since the flood lies unread in its buffers.
    flood.ReadToEnd();
    // Answers counts command answers only; some that the server sent may be lost with the close.
    EXPECT_LE(flood.Answers().size(), std::size_t(TRemoteServer::kMostFramesPerSecond));
    EXPECT_TRUE(Eventually([&] { return remote.Server()->WebSocketClients() == 0; }));
    // Another client is served as before.
    TRawWebSocket other(port);
    ASSERT_TRUE(other.Upgraded());
    other.SendTogether({R"({"command": "times", "start": 90})"});
    EXPECT_TRUE(Eventually([&] { return other.Answers().size() == 1; }));
}

// Three rounds of twenty viewers joining and leaving: each round must bring the connection count
// back to zero and leave no socket object under the server.
TEST_F(RemoteServerTest, ViewersThatLeaveGiveTheirConnectionsBack) {
    Start();
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<TFeedClient>> viewers;
        for (int i = 0; i < 20; ++i)
            viewers.push_back(std::make_unique<TFeedClient>(port));
        // Twenty feed clients and twenty connections: each WebSocket holds one connection.
        ASSERT_TRUE(Eventually([&] { return remote.Server()->WebSocketClients() == 20; }));
        EXPECT_EQ(remote.Server()->Connections(), 20);
        viewers.clear();
        EXPECT_TRUE(Eventually([&] { return remote.Server()->Connections() == 0; }, 5000))
            << remote.Server()->Connections() << " still counted";
        // findChildren counts the sockets still owned by the server object.
        EXPECT_EQ(remote.Server()->findChildren<QTcpSocket*>().size(), 0)
            << "the sockets of the viewers that left are gone";
    }
}

// A viewer that stops reading: its messages pile up at the server, yet once it reads again it gets
// the state, all 600 changes and the four command answers, whole and in seq order, each answer
// after the change its command made, and it is never dropped.
TEST_F(RemoteServerTest, AViewerThatStopsReadingGetsEveryMessageWholeAndInOrderOnceItReadsAgain) {
    Start();
    TRawWebSocket viewer(port);
    ASSERT_TRUE(viewer.Upgraded());
    viewer.Messages(1);
    // The viewer reads nothing more: its buffers fill, and the server's writes back up.
    viewer.Socket().setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 32 * 1024);
    // A read buffer of one byte keeps Qt from draining the kernel's buffer on the viewer's side.
    viewer.Socket().setReadBufferSize(1);
    // The server's side holds little in the kernel either, so its own buffering comes into play.
    const auto serverSockets = remote.Server()->findChildren<QTcpSocket*>();
    ASSERT_EQ(serverSockets.size(), 1);
    // The server's own socket, its only child, gets a small send buffer too.
    serverSockets.front()->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 32 * 1024);
    // Some 600 KB of messages: more than the kernel's buffers take, less than the limit of
    // unsent bytes that drops a viewer.
    constexpr int kChanges = 600;
    constexpr int kCommands = 4;
    for (int i = 0; i < kChanges; ++i) {
        // Each text differs by its number and is padded to about 1 KB, so each Send is a change of
        // its own and the 600 of them make some 600 KB.
        world.engine.Controls.edtMessageText.SetText(std::to_string(i) + std::string(990, 'x'));
        world.engine.actMessageSend.Execute();
        // Publish is called by hand after every Send, so each change goes out as a message of its
        // own.
        remote.Server()->Publish();
        // kChanges / kCommands is 150 and half of it 75, so commands go out at i = 75, 225, 375
        // and 525.
        if (i % (kChanges / kCommands) == kChanges / kCommands / 2) {
            // A command's answer goes out through the WebSocket's own writing, between changes.
            viewer.SendTogether(
                {QStringLiteral(R"({"command": "times", "start": %1})").arg(i).toUtf8()});
            // Gives the server time to read the command and answer it before the next change.
            QTest::qWait(20);
        }
    }
    // A read buffer size of 0 means no limit: the viewer reads everything now.
    viewer.Socket().setReadBufferSize(0);
    // One state, 600 changes, and for each of the four commands its change and its answer: 609
    // messages.
    const std::vector<QJsonObject> messages = viewer.Messages(1 + kChanges + 2 * kCommands);
    qint64 seq = messages.front().value(QLatin1String("seq")).toInteger();
    int answers = 0;
    for (std::size_t i = 1; i < messages.size(); ++i) {
        const QJsonObject& m = messages[i];
        if (m.value(QLatin1String("type")) == QLatin1String("answer")) {
            ++answers;
            EXPECT_EQ(m.value(QLatin1String("status")).toInt(), 200);
            // The answer's state carries the seq of the change just before it in the stream.
            EXPECT_EQ(
                m.value(QLatin1String("state")).toObject().value(QLatin1String("seq")).toInteger(),
                seq)
                << "an answer follows the change its command made, message " << i;
            continue;
        }
        // Anything other than an answer must be a change with seq one above the last; the ASSERT
        // stops at the first break.
        ASSERT_EQ(m.value(QLatin1String("type")), QLatin1String("change")) << i;
        ASSERT_EQ(m.value(QLatin1String("seq")).toInteger(), seq + 1) << "message " << i;
        seq = m.value(QLatin1String("seq")).toInteger();
    }
    EXPECT_EQ(answers, kCommands);
    // The last seq received is the server's current one: nothing was lost at the end.
    EXPECT_EQ(seq, remote.Server()->Sequence());
    EXPECT_EQ(remote.Server()->WebSocketClients(), 1);
    EXPECT_EQ(viewer.Socket().state(), QAbstractSocket::ConnectedState);
}

namespace {

// The loaded cue's number from a state; 0 when there is no show or no current field.
int ShowCurrent(const QJsonObject& state) {
    return state.value(QLatin1String("show")).toObject().value(QLatin1String("current")).toInt();
}

// The fields of an open show that changed, as a change message carries them.
QJsonObject ShowChanges(const QJsonObject& message) {
    // Empty when the message carries no show fields.
    return message.value(QLatin1String("showChanges")).toObject();
}

// The state a client holds after each message of the feed, by sequence number, as the README
// tells a client to build it: the whole state first, then each change's fields merged in, those
// of "showChanges" into the show. A gap in the numbers is a failure: no message may be missed.
std::map<qint64, QJsonObject> StatesOf(const std::vector<QJsonObject>& messages) {
    // States keyed by seq; state is the one the client holds as the messages are applied in turn.
    std::map<qint64, QJsonObject> states;
    QJsonObject state;
    for (const QJsonObject& message : messages) {
        const QString type = message.value(QLatin1String("type")).toString();
        // A state message replaces everything held.
        if (type == QLatin1String("state")) {
            state = message.value(QLatin1String("state")).toObject();
        } else if (type == QLatin1String("change")) {
            const qint64 seq = message.value(QLatin1String("seq")).toInteger();
            // A change must follow the held state's seq by one; a change before any state message
            // is compared against 0.
            EXPECT_EQ(seq, state.value(QLatin1String("seq")).toInteger() + 1) << "a gap";
            const QJsonObject changes = message.value(QLatin1String("changes")).toObject();
            for (auto it = changes.begin(); it != changes.end(); ++it)
                state[it.key()] = it.value();
            // Show fields are merged into the held show one by one; a show that is not an object
            // becomes an empty object first, after the check above has failed.
            if (message.contains(QLatin1String("showChanges"))) {
                EXPECT_TRUE(state.value(QLatin1String("show")).isObject())
                    << "show fields for a show the client does not have, at " << seq;
                QJsonObject show = state.value(QLatin1String("show")).toObject();
                const QJsonObject fields = ShowChanges(message);
                for (auto it = fields.begin(); it != fields.end(); ++it)
                    show[it.key()] = it.value();
                state[QLatin1String("show")] = show;
            }
            // The change's seq becomes the held state's, so the next change is checked against it.
            state[QLatin1String("seq")] = seq;
        } else {
            // Answers and other messages neither change the held state nor are recorded.
            continue;
        }
        // Recorded under the held state's seq, which for a state message is the seq it carries.
        states[state.value(QLatin1String("seq")).toInteger()] = state;
    }
    return states;
}

} // namespace

// The rows run in order on one server; the row with no path opens the three-cue show. Each row
// gives the status and the cue loaded afterwards, so refused commands are shown to leave the
// loaded cue as it was.
TEST_F(RemoteServerTest, ShowCommandsOverHttpAnswerWithTheShowsNewState) {
    Start();
    struct Case {
        const char* name;
        QByteArray path;
        QByteArray body;
        int status;
        // The cue loaded afterwards, 0 for none.
        int current;
        const char* error = "";
    } cases[] = {
        {"next with no show open", "/api/next", "{}", 409, 0, "no show is open"},
        {"load with no show open", "/api/load", R"({"number": 1})", 409, 0, "no show is open"},
        {"open", {}, {}, 0, 0},
        {"previous with nothing loaded", "/api/previous", {}, 409, 0, "there is no previous cue"},
        {"next", "/api/next", {}, 200, 1},
        {"next again", "/api/next", "{}", 200, 2},
        {"previous", "/api/previous", {}, 200, 1},
        {"load by number", "/api/load", R"({"number": 3})", 200, 3},
        {"next past the last cue", "/api/next", {}, 409, 3, "there is no next cue"},
        {"load by title", "/api/load", R"({"title": "Keynote"})", 200, 2},
        {"number 0", "/api/load", R"({"number": 0})", 400, 2},
        {"a number past the last cue", "/api/load", R"({"number": 4})", 409, 2,
         "no cue is numbered 4"},
        {"a number that is no integer", "/api/load", R"({"number": 2.5})", 400, 2},
        {"both number and title", "/api/load", R"({"number": 1, "title": "Welcome"})", 400, 2},
        {"a title no cue has", "/api/load", R"({"title": "Encore"})", 409, 2,
         "no cue is titled \"Encore\""},
        {"a title over 200 characters", "/api/load",
         R"({"title": ")" + QByteArray(201, 'a') + "\"}", 400, 2},
        {"load by GET", "/api/load", "GET", 405, 2},
        {"run next", "/api/runnext", {}, 200, 3},
    };
    for (const Case& c : cases) {
        if (c.path.isEmpty()) {
            world.OpenThree();
            continue;
        }
        // A body of "GET" marks the one row that is sent as a GET.
        const THttpReply reply = c.body == "GET" ? Get(c.path) : Post(c.path, c.body);
        EXPECT_EQ(reply.Status, c.status) << c.name << ": " << reply.Body.toStdString();
        // Checked after every row, refused ones included.
        EXPECT_EQ(world.Current(), c.current) << c.name;
        if (reply.Status == 200) {
            // On success the answer's own state already names the new cue.
            EXPECT_EQ(ShowCurrent(reply.Json()), c.current) << c.name << ": the answer's state";
        }
        if (*c.error) {
            EXPECT_EQ(reply.Json().value(QLatin1String("error")).toString(),
                      QString::fromUtf8(c.error))
                << c.name;
        }
    }
    EXPECT_EQ(world.engine.CurrentState(), CounterState::Running) << "run next ran the cue";
    EXPECT_EQ(world.engine.Counter.Count, 180);
}

// Over the WebSocket: the first state has a null show, opening a show reaches the feed by itself,
// and the show commands answer with the state as over HTTP.
TEST_F(RemoteServerTest, ShowCommandsOverWebSocketAnswerAndTheFeedCarriesTheShow) {
    Start();
    TFeedClient client(port);
    ASSERT_TRUE(client.WaitFor(1));
    EXPECT_TRUE(client.messages[0]
                    .value(QLatin1String("state"))
                    .toObject()
                    .value(QLatin1String("show"))
                    .isNull());
    world.OpenThree();
    // The opening reaches the feed without any command.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Opening is announced with the whole show inside "changes.show".
            return client.messages.back()
                .value(QLatin1String("changes"))
                .toObject()
                .value(QLatin1String("show"))
                .isObject();
        },
        kWait));
    // Searches only the messages after those already seen, for the first answer; an empty object
    // when none came.
    const auto send = [&](const char* json) {
        const std::size_t seen = client.messages.size();
        client.socket.sendTextMessage(QString::fromUtf8(json));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return std::any_of(client.messages.begin() + static_cast<std::ptrdiff_t>(seen),
                                   client.messages.end(), [](const QJsonObject& m) {
                                       return m.value(QLatin1String("type")) ==
                                              QLatin1String("answer");
                                   });
            },
            kWait))
            << json;
        for (std::size_t i = seen; i < client.messages.size(); ++i)
            if (client.messages[i].value(QLatin1String("type")) == QLatin1String("answer"))
                return client.messages[i];
        return QJsonObject();
    };
    QJsonObject answer = send(R"({"command": "load", "number": 2, "id": 1})");
    EXPECT_EQ(answer.value(QLatin1String("status")).toInt(), 200);
    EXPECT_EQ(ShowCurrent(answer.value(QLatin1String("state")).toObject()), 2);
    answer = send(R"({"command": "next"})");
    EXPECT_EQ(answer.value(QLatin1String("status")).toInt(), 200);
    EXPECT_EQ(world.Current(), 3);
    EXPECT_EQ(send(R"({"command": "previous"})").value(QLatin1String("status")).toInt(), 200);
    // The lowercase "welcome" loads cue 1.
    EXPECT_EQ(
        send(R"({"command": "load", "title": "welcome"})").value(QLatin1String("status")).toInt(),
        200);
    EXPECT_EQ(world.Current(), 1);
    // A number and a title together are 400; number 9, past the last cue, is 409.
    EXPECT_EQ(send(R"({"command": "load", "number": 1, "title": "Panel"})")
                  .value(QLatin1String("status"))
                  .toInt(),
              400);
    EXPECT_EQ(send(R"({"command": "load", "number": 9})").value(QLatin1String("status")).toInt(),
              409);
    // Messages from here on belong to runnext.
    const std::size_t before = client.messages.size();
    EXPECT_EQ(send(R"({"command": "runnext"})").value(QLatin1String("status")).toInt(), 200);
    EXPECT_EQ(world.Current(), 2);
    EXPECT_EQ(world.engine.CurrentState(), CounterState::Running);
    // The feed told the viewers of the load as a change of the show, before the answer.
    EXPECT_TRUE(std::any_of(client.messages.begin() + static_cast<std::ptrdiff_t>(before),
                            client.messages.end(), [](const QJsonObject& m) {
                                return m.value(QLatin1String("type")) == QLatin1String("change") &&
                                       ShowChanges(m).value(QLatin1String("current")) == 2;
                            }));
}

// OSC takes a cue by an integer or a string argument; wrong types, extra and missing arguments are
// ignored, and numbers and titles that name no cue are refused, with the loaded cue left as it
// was.
TEST_F(RemoteServerTest, ShowCommandsOverOscTakeACueByNumberOrByTitle) {
    Start();
    world.OpenThree();
    TOscReceiver* osc = remote.Osc();
    ASSERT_NE(osc, nullptr);
    lo_address target = lo_address_new("127.0.0.1", std::to_string(port).c_str());
    // Waits until the given cue is loaded.
    const auto loaded = [&](int number) {
        return QTest::qWaitFor([&] { return world.Current() == number; }, kWait);
    };
    lo_send(target, "/quorvane/next", "");
    EXPECT_TRUE(loaded(1));
    lo_send(target, "/quorvane/load", "i", 3);
    EXPECT_TRUE(loaded(3));
    lo_send(target, "/quorvane/load", "s", "Keynote");
    EXPECT_TRUE(loaded(2));
    lo_send(target, "/quorvane/previous", "");
    EXPECT_TRUE(loaded(1));
    lo_send(target, "/quorvane/runnext", "");
    EXPECT_TRUE(loaded(2));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return world.engine.CurrentState() == CounterState::Running; }, kWait));
    // Five ran: next, the two loads, previous and runnext.
    EXPECT_EQ(osc->Executed(), 5);

    // Arguments of no type the address takes, too many of them, or none, are no command.
    const int ignored = osc->Ignored();
    // A float, an int with a string, no argument, and next with an argument: four ignored.
    lo_send(target, "/quorvane/load", "f", 1.0f);
    lo_send(target, "/quorvane/load", "is", 1, "Welcome");
    lo_send(target, "/quorvane/load", "");
    lo_send(target, "/quorvane/next", "i", 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return osc->Ignored() == ignored + 4; }, kWait))
        << osc->Ignored() - ignored;
    // Numbers and titles that name no cue are refused as over HTTP.
    lo_send(target, "/quorvane/load", "i", 0);
    lo_send(target, "/quorvane/load", "i", 4);
    lo_send(target, "/quorvane/load", "s", "Encore");
    EXPECT_TRUE(QTest::qWaitFor([&] { return osc->Refused() == 3; }, kWait)) << osc->Refused();
    EXPECT_EQ(world.Current(), 2);
    EXPECT_EQ(osc->Executed(), 5);

    // The stage effects: blackout takes OSC's true and false or 1 and 0, and nothing else.
    lo_send(target, "/quorvane/blackout", "T");
    EXPECT_TRUE(QTest::qWaitFor([&] { return world.engine.Blackout(); }, kWait));
    lo_send(target, "/quorvane/blackout", "i", 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !world.engine.Blackout(); }, kWait));
    const int refused = osc->Refused();
    const int before = osc->Ignored();
    // The integer 2 is no flag and is refused; no argument, a string, addminute with an argument
    // and attention with T are ignored.
    lo_send(target, "/quorvane/blackout", "i", 2);
    lo_send(target, "/quorvane/blackout", "");
    lo_send(target, "/quorvane/blackout", "s", "on");
    lo_send(target, "/quorvane/addminute", "i", 1);
    lo_send(target, "/quorvane/attention", "T");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return osc->Refused() == refused + 1 && osc->Ignored() == before + 4; }, kWait))
        << osc->Refused() - refused << " refused, " << osc->Ignored() - before << " ignored";
    // Blackout stays off after the refused and ignored messages.
    EXPECT_FALSE(world.engine.Blackout());
    EXPECT_EQ(osc->Executed(), 7);
    lo_address_free(target);
}

// The offset timer runs only while a show is open. CheckOffset publishes a message only when the
// offset has moved: nothing the first time, then one a second as the hand-set clock moves on;
// closing the show stops the timer and publishes a null show.
TEST_F(RemoteServerTest, WhileTheCountStandsTheOffsetIsPublishedWhenItMovesAndOnlyThen) {
    Start();
    // Right after Start, with no show open.
    EXPECT_FALSE(remote.OffsetTimer().isActive()) << "no show, nothing to follow";
    world.OpenThree();
    EXPECT_TRUE(remote.OffsetTimer().isActive());
    ASSERT_EQ(Post("/api/next").Status, 200);
    TFeedClient client(port);
    ASSERT_TRUE(client.WaitFor(1));
    const auto offset = [](const QJsonObject& show) { return show.value(QLatin1String("offset")); };
    EXPECT_EQ(offset(client.messages[0]
                         .value(QLatin1String("state"))
                         .toObject()
                         .value(QLatin1String("show"))
                         .toObject()),
              0)
        << "loaded on time, stopped";

    // Nothing moved: no message.
    remote.CheckOffset();
    // Time for any message to arrive; none must.
    QTest::qWait(100);
    EXPECT_EQ(client.messages.size(), 1u);

    // The clock goes on while the loaded cue stands: the show falls behind, a second a second.
    for (int second = 1; second <= 3; ++second) {
        // The test's clock is moved by hand, and the show falls one second further behind each
        // time.
        world.clock.second += 1;
        remote.CheckOffset();
        // Exactly one more message each second, whose showChanges offset equals the seconds
        // passed.
        ASSERT_TRUE(client.WaitFor(1 + static_cast<std::size_t>(second))) << second;
        EXPECT_EQ(offset(ShowChanges(client.messages.back())), second);
    }
    world.document.Close();
    EXPECT_FALSE(remote.OffsetTimer().isActive()) << "the show closed";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return client.messages.back()
                .value(QLatin1String("changes"))
                .toObject()
                .value(QLatin1String("show"))
                .isNull();
        },
        kWait));
}

namespace {

// Sorted keys, so the comparison does not depend on the object's order.
QStringList KeysOf(const QJsonObject& object) {
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

} // namespace

// A paused count inside an open show: the offset alone travels in showChanges, an edited title
// sends only the cue list, and closing or opening a show sends the show whole in changes without
// showChanges.
TEST_F(RemoteServerTest, WithinAnOpenShowTheFeedCarriesOnlyTheShowsChangedFields) {
    Start();
    world.OpenThree();
    ASSERT_EQ(Post("/api/next").Status, 200);
    world.engine.actRun.Execute();
    // Two seconds run, then paused; RunPosted runs the queued work so the pause has taken effect.
    world.Seconds(2);
    world.engine.actPause.Execute();
    world.RunPosted();
    ASSERT_EQ(world.State(), CounterState::Paused);
    TFeedClient client(port);
    ASSERT_TRUE(client.WaitFor(1));
    // The offset the client starts from, so the later ones are start + second.
    const qint64 start = client.messages[0]
                             .value(QLatin1String("state"))
                             .toObject()
                             .value(QLatin1String("show"))
                             .toObject()
                             .value(QLatin1String("offset"))
                             .toInteger();
    // Waits for one more message and returns the newest.
    const auto next = [&] {
        const std::size_t seen = client.messages.size();
        EXPECT_TRUE(client.WaitFor(seen + 1));
        return client.messages.back();
    };

    // The paused cue falls behind a second a second: the offset alone, without the cue list.
    for (int second = 1; second <= 3; ++second) {
        world.clock.second += 1;
        remote.CheckOffset();
        const QJsonObject message = next();
        // Nothing outside the show changed, so changes is an empty object.
        EXPECT_EQ(message.value(QLatin1String("changes")).toObject(), QJsonObject()) << second;
        EXPECT_EQ(ShowChanges(message), QJsonObject({{QLatin1String("offset"), start + second}}))
            << second;
    }

    // A title edited: the cue list, and nothing else of the show.
    TCue cue = CueOf("Keynote, shortened", 120);
    // Index 1 is the second cue, which the check below reads back.
    ASSERT_TRUE(world.document.Replace(1, cue));
    world.RunPosted();
    QJsonObject message = next();
    EXPECT_FALSE(
        message.value(QLatin1String("changes")).toObject().contains(QLatin1String("show")));
    // Only "cues" in showChanges: the current cue, the next and the offset did not change.
    EXPECT_EQ(KeysOf(ShowChanges(message)), QStringList{QStringLiteral("cues")});
    const QJsonArray cues = ShowChanges(message).value(QLatin1String("cues")).toArray();
    ASSERT_EQ(cues.size(), 3);
    EXPECT_EQ(cues[1].toObject().value(QLatin1String("title")),
              QStringLiteral("Keynote, shortened"));

    // Closed and opened again: the show whole, in "changes", and no fields apart.
    world.document.Close();
    message = next();
    EXPECT_TRUE(message.value(QLatin1String("changes")).toObject().contains(QLatin1String("show")));
    // A closed show travels as a null show in changes, not as a missing field.
    EXPECT_TRUE(
        message.value(QLatin1String("changes")).toObject().value(QLatin1String("show")).isNull());
    EXPECT_FALSE(message.contains(QLatin1String("showChanges")));
    world.OpenThree();
    message = next();
    const QJsonObject show =
        message.value(QLatin1String("changes")).toObject().value(QLatin1String("show")).toObject();
    // The reopened show carries all five of its fields.
    EXPECT_EQ(KeysOf(show), (QStringList{QStringLiteral("cues"), QStringLiteral("current"),
                                         QStringLiteral("file"), QStringLiteral("next"),
                                         QStringLiteral("offset")}));
    EXPECT_EQ(show.value(QLatin1String("cues")).toArray().size(), 3);
    EXPECT_FALSE(message.contains(QLatin1String("showChanges")));
}

// The server keeps the cue list it built until the show or its actual times change; what it
// publishes must be what a list built anew from the show says, after every kind of change.
TEST_F(RemoteServerTest, ThePublishedCueListIsTheOneBuiltAnewAfterEveryChange) {
    // After each step the show the server would publish is compared with one built anew from the
    // document.
    Start();
    TRemoteServer& server = *remote.Server();
    TShowRunner& runner = world.document.Runner();
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    // The steps build on one another: the added Encore is index 3 and moves to 1, then is deleted
    // and brought back by Undo.
    const std::vector<Step> steps{
        {"open", [&] { world.OpenThree(); }},
        {"a title edited", [&] { world.document.Replace(0, CueOf("Welcome back", 60)); }},
        {"a cue added", [&] { world.document.Add(CueOf("Encore", 30)); }},
        {"a cue moved", [&] { world.document.Move(3, 1); }},
        {"a cue deleted", [&] { world.document.Delete(1); }},
        {"undo", [&] { world.document.Undo(); }},
        {"loaded", [&] { EXPECT_EQ(Post("/api/load", R"({"number": 1})").Status, 200); }},
        {"run: its actual start",
         [&] {
             world.engine.actRun.Execute();
             // Running the first cue gives it an actual start.
             EXPECT_TRUE(runner.Actual()[0].Start);
         }},
        {"counting", [&] { world.Seconds(5); }},
        {"expired: its actual end",
         [&] {
             // 5 + 55 = 60 seconds, the 60 given to the first cue by the title edit, so its count
             // expires and it gets an actual end.
             world.Seconds(55);
             EXPECT_EQ(world.engine.CurrentState(), CounterState::Expired);
             EXPECT_TRUE(runner.Actual()[0].End);
         }},
        {"the next one run", [&] { EXPECT_EQ(Post("/api/runnext").Status, 200); }},
        {"ended by loading another",
         [&] {
             // Loading another cue while the second runs gives the second an actual end.
             EXPECT_EQ(Post("/api/next").Status, 200);
             EXPECT_TRUE(runner.Actual()[1].End);
         }},
        {"closed", [&] { world.document.Close(); }},
        {"the same cues again, not run", [&] { world.OpenThree(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        // Runs queued work, so the server has seen the step before its state is read.
        world.RunPosted();
        const QJsonValue sent = server.State().value(QLatin1String("show"));
        // RemoteShowJson builds the show anew from the document.
        EXPECT_EQ(sent, RemoteShowJson(&world.document))
            << QJsonDocument(sent.toObject()).toJson(QJsonDocument::Compact).toStdString();
    }
}

// A client that applies the feed as StatesOf does must hold, after each step, exactly the state a
// fresh GET reads at the same seq.
TEST_F(RemoteServerTest, AClientThatAppliesTheFeedHoldsTheStateAFreshRequestReads) {
    Start();
    TFeedClient client(port);
    ASSERT_TRUE(client.WaitFor(1));
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Step> steps{
        {"open", [&] { world.OpenThree(); }},
        {"load by number", [&] { EXPECT_EQ(Post("/api/load", R"({"number": 2})").Status, 200); }},
        {"run",
         [&] {
             world.engine.actRun.Execute();
             world.Seconds(3);
         }},
        {"pause", [&] { world.engine.actPause.Execute(); }},
        {"the clock moves on",
         [&] {
             world.clock.second += 2;
             remote.CheckOffset();
         }},
        {"a title edited", [&] { world.document.Replace(0, CueOf("Welcome back", 60)); }},
        {"a cue added", [&] { world.document.Add(CueOf("Encore", 30)); }},
        {"a cue deleted", [&] { world.document.Delete(0); }},
        {"next", [&] { EXPECT_EQ(Post("/api/next").Status, 200); }},
        {"undo", [&] { world.document.Undo(); }},
        {"closed", [&] { world.document.Close(); }},
        {"another show", [&] { world.Open({CueOf("Solo", 30)}, "Solo.csv"); }},
        {"its cue loaded", [&] { EXPECT_EQ(Post("/api/next").Status, 200); }},
        {"its cue run", [&] { EXPECT_EQ(Post("/api/run").Status, 200); }},
    };
    for (const Step& step : steps) {
        step.run();
        world.RunPosted();
        // The fresh state's seq says which of the client's states to compare.
        const QJsonObject fresh = Get("/api/state").Json();
        const qint64 seq = fresh.value(QLatin1String("seq")).toInteger();
        std::map<qint64, QJsonObject> states;
        // The feed may lag behind the fresh request, so the wait lasts until the client has
        // reached that seq.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                states = StatesOf(client.messages);
                return states.count(seq) > 0;
            },
            kWait))
            << step.name;
        EXPECT_EQ(states[seq], fresh)
            << step.name << ": the client holds "
            << QJsonDocument(states[seq]).toJson().toStdString() << "\nthe server "
            << QJsonDocument(fresh).toJson().toStdString();
    }
    // Both ways the show travels were taken.
    const auto carried = [&](const std::function<bool(const QJsonObject&)>& test) {
        return std::any_of(client.messages.begin(), client.messages.end(), test);
    };
    // At least one message carried show fields apart and at least one the whole show inside
    // changes, so both ways were exercised.
    EXPECT_TRUE(carried([](const QJsonObject& m) { return !ShowChanges(m).isEmpty(); }));
    EXPECT_TRUE(carried([](const QJsonObject& m) {
        return m.value(QLatin1String("changes")).toObject().value(QLatin1String("show")).isObject();
    }));
}

namespace {

// The bytes on one connection, then a request for an address there is not: the answers up to
// that one's, which shows everything before it was answered, or to the end of the connection
// when the server closed it. Each answer with its status and body.
std::vector<THttpReply> Pipelined(quint16 port, const QByteArray& bytes) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    EXPECT_TRUE(socket.waitForConnected(kWait));
    // A GET of /the-end, a path the server does not know, goes last; its 404 shows that every
    // request before it was answered.
    socket.write(bytes + Request("GET", "/the-end", port, {}, {}));
    QByteArray data;
    std::vector<THttpReply> replies;
    // Takes as many whole responses as the buffer holds, removing each, and stops at one not yet
    // whole.
    const auto read = [&] {
        data += socket.readAll();
        for (;;) {
            const qsizetype end = data.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            THttpReply reply;
            reply.Head = data.left(end);
            // "content-length:" is 15 characters, so the value starts 15 characters after the
            // match; a head without it means an empty body.
            const qsizetype at = reply.Head.toLower().indexOf("content-length:");
            const qsizetype length =
                at < 0 ? 0 : reply.Head.mid(at + 15).split('\r').first().trimmed().toLongLong();
            if (data.size() < end + 4 + length)
                return;
            reply.Body = data.mid(end + 4, length);
            // "HTTP/1.1 " is 9 characters, so characters 9 to 11 hold the status code.
            reply.Status = reply.Head.mid(9, 3).toInt();
            replies.push_back(reply);
            data.remove(0, end + 4 + length);
        }
    };
    // The marker's answer: 404 with the error "no such address".
    const auto ended = [&] {
        return !replies.empty() && replies.back().Status == 404 &&
               replies.back().Json().value(QLatin1String("error")) ==
                   QLatin1String("no such address");
    };
    // Ends when the marker is answered or the server has closed the connection.
    EXPECT_TRUE(Eventually([&] {
        read();
        return ended() || socket.state() == QAbstractSocket::UnconnectedState;
    }));
    // A last read takes bytes that came with the close.
    read();
    // The marker's answer is dropped, so only the tested requests' answers are returned.
    if (ended())
        replies.pop_back();
    return replies;
}

// The status codes, in the order the answers came.
std::vector<int> StatusesOf(const std::vector<THttpReply>& replies) {
    std::vector<int> statuses;
    for (const THttpReply& reply : replies)
        statuses.push_back(reply.Status);
    return statuses;
}

} // namespace

// A refused request is answered once and read to its end: what its body holds is never a request,
// and a request after it on the same connection is one of its own, answered in its turn.
TEST_F(RemoteServerTest, ARefusedRequestIsAnsweredOnceAndNothingInItsBodyRuns) {
    // Each case sends its bytes on one connection and checks the exact list of answers, the cue
    // loaded after, and that blackout did not change. A next hidden inside a body must never run;
    // a next after a refused request must run in its turn.
    Start();
    // A POST of /api/next with the default JSON Content-Type and no body.
    const QByteArray next = Request("POST", "/api/next", port);
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<int> statuses;
        int current; // the cue loaded afterwards
    } cases[] = {
        {"load with neither number nor title, then next",
         Request("POST", "/api/load", port, "{}") + next,
         {400, 200},
         1},
        {"next inside the body of a blackout without \"on\"",
         Request("POST", "/api/blackout", port, "{}" + next),
         {400},
         0},
        {"a title over 200 characters, then next",
         Request("POST", "/api/load", port, R"({"title": ")" + QByteArray(201, 'a') + "\"}") + next,
         {400, 200},
         1},
        {"next inside a body over 16 KiB",
         Request("POST", "/api/addminute", port, QByteArray(16 * 1024, ' ') + next),
         {413},
         0},
        {"next inside the body of a report request",
         Request("GET", "/api/report", port, next, {}),
         {200},
         0},
        {"a report for a malformed day, then next",
         Request("GET", "/api/report?day=2024-13-01", port, {}, {}) + next,
         {400, 200},
         1},
        {"attention with an argument, then next twice",
         Request("POST", "/api/attention", port, R"({"on": true})") + next + next,
         {400, 200, 200},
         2},
        // Where a length and chunks disagree on where the body ends, the server cannot know where
        // the next request begins: a proxy in front may have read it the other way.
        {"a length and chunks together, then next",
         "POST /api/blackout HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
         "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" +
             next,
         {400},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The show is opened again before each case.
        world.OpenThree();
        // Read before the case, so a blackout hidden in a body would show as a change.
        const bool blackout = world.engine.Blackout();
        const std::vector<THttpReply> replies = Pipelined(port, c.bytes);
        // The exact list: a next answered out of a body's bytes would add an entry.
        EXPECT_EQ(StatusesOf(replies), c.statuses);
        for (const THttpReply& reply : replies)
            if (reply.Status >= 400) {
                EXPECT_FALSE(reply.Json().value(QLatin1String("error")).toString().isEmpty());
            }
        // For example, the attention case answers 400, 200, 200 and leaves the second cue loaded.
        EXPECT_EQ(world.Current(), c.current);
        EXPECT_EQ(world.engine.Blackout(), blackout);
    }
}

// Arguments a new command does not take are refused over HTTP and WebSocket alike, with a message
// that names what is wrong, and change nothing of the state: not even its sequence number.
TEST_F(RemoteServerTest, BadArgumentsOfTheShowAndStageCommandsAreRefusedAndChangeNothing) {
    // Every bad argument over HTTP and over the WebSocket gets 400 with the exact error text and
    // leaves the state, seq included, as it was read before.
    Start();
    world.OpenThree();
    // The second cue is loaded, so the final checks can show that nothing moved it.
    ASSERT_EQ(Post("/api/load", R"({"number": 2})").Status, 200);
    world.RunPosted();
    struct Case {
        const char* command;
        QByteArray arguments; // the JSON object's members
        const char* error;
    } cases[] = {
        {"next", R"("number": 1)", "unknown field \"number\""},
        {"previous", R"("title": "Welcome")", "unknown field \"title\""},
        {"runnext", R"("on": true)", "unknown field \"on\""},
        {"addminute", R"("minutes": 2)", "unknown field \"minutes\""},
        {"takeminute", R"("seconds": 60)", "unknown field \"seconds\""},
        {"attention", R"("on": true)", "unknown field \"on\""},
        {"blackout", "", "\"on\" is missing"},
        {"blackout", R"("on": 1)", "\"on\" must be true or false"},
        {"blackout", R"("on": "true")", "\"on\" must be true or false"},
        {"blackout", R"("on": null)", "\"on\" must be true or false"},
        {"blackout", R"("on": true, "off": false)", "unknown field \"off\""},
        {"load", "", "give exactly one of \"number\", \"title\""},
        {"load", R"("number": 1, "title": "Welcome")", "give exactly one of \"number\", \"title\""},
        {"load", R"("cue": 1)", "unknown field \"cue\""},
        {"load", R"("number": 0)", "\"number\" must be a whole number from 1 to 2147483647"},
        {"load", R"("number": -1)", "\"number\" must be a whole number from 1 to 2147483647"},
        {"load", R"("number": 1.5)", "\"number\" must be a whole number from 1 to 2147483647"},
        {"load", R"("number": 1e12)", "\"number\" must be a whole number from 1 to 2147483647"},
        {"load", R"("number": "1")", "\"number\" must be a whole number from 1 to 2147483647"},
        {"load", R"("number": [1])", "\"number\" must be a whole number from 1 to 2147483647"},
        {"load", R"("title": 1)", "\"title\" must be a text"},
        {"load", R"("title": "")", "\"title\" must not be empty"},
        {"load", R"("title": "Wel\ncome")",
         "\"title\" must be one line without control characters"},
        {"load", R"("title": ")" + QByteArray(201, 'a') + "\"",
         "\"title\" must be at most 200 characters"},
    };
    TFeedClient client(port);
    ASSERT_TRUE(client.WaitFor(1));
    // Read after the client joined, so its arrival is already counted.
    const QJsonObject before = Get("/api/state").Json();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " {" + c.arguments.toStdString() + "}");
        // The arguments become the members of a JSON object.
        const THttpReply reply = Post("/api/" + QByteArray(c.command), '{' + c.arguments + '}');
        EXPECT_EQ(reply.Status, 400);
        EXPECT_EQ(reply.Json().value(QLatin1String("error")).toString(),
                  QString::fromUtf8(c.error));

        const std::size_t seen = client.messages.size();
        // Builds {"command": "<command>", <arguments>}, with the comma only when there are
        // arguments.
        client.socket.sendTextMessage(QString::fromUtf8(R"({"command": ")" + QByteArray(c.command) +
                                                        '"' + (c.arguments.isEmpty() ? "" : ", ") +
                                                        c.arguments + '}'));
        // The next message must be the answer: a change arriving first would be taken as the
        // answer and fail the checks.
        ASSERT_TRUE(client.WaitFor(seen + 1));
        const QJsonObject answer = client.messages.back();
        EXPECT_EQ(answer.value(QLatin1String("status")).toInt(), 400);
        EXPECT_EQ(answer.value(QLatin1String("error")).toString(), QString::fromUtf8(c.error));
        // Queued work runs before the state is read again.
        world.RunPosted();
        EXPECT_EQ(Get("/api/state").Json(), before);
    }
    EXPECT_EQ(world.Current(), 2);
    EXPECT_FALSE(world.engine.Blackout());
}

// Two commands at once, pipelined on one connection or on two connections read in the same turn
// of the event loop, each run once and one after the other: each answer holds the state its own
// command left, never the state after both.
TEST_F(RemoteServerTest, TwoCommandsAtOnceEachRunOnceAndAnswerWithTheirOwnState) {
    // Two nexts at once, pipelined or on two connections: the answers hold cues 1 and 2, one each,
    // their seqs differ, and the second cue is loaded at the end.
    Start();
    const QByteArray next = Request("POST", "/api/next", port);
    for (const bool together : {true, false}) {
        SCOPED_TRACE(together ? "pipelined on one connection" : "on two connections");
        world.OpenThree();
        std::vector<THttpReply> replies;
        if (together) {
            replies = Pipelined(port, next + next);
        } else {
            // Both are connected before either writes.
            QTcpSocket first, second;
            for (QTcpSocket* socket : {&first, &second}) {
                socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
                ASSERT_TRUE(socket->waitForConnected(kWait));
            }
            // Both wait in the kernel before the server reads either.
            first.write(next);
            second.write(next);
            // flush hands both requests to the kernel before the event loop turns.
            first.flush();
            second.flush();
            QByteArray a, b;
            // True once the head is complete and the body is as long as Content-Length; a reply
            // without that header never counts as whole.
            const auto whole = [](const QByteArray& bytes) {
                const qsizetype end = bytes.indexOf("\r\n\r\n");
                const qsizetype at = bytes.toLower().indexOf("content-length:");
                return end > 0 && at > 0 &&
                       bytes.size() - end - 4 ==
                           bytes.mid(at + 15).split('\r').first().trimmed().toLongLong();
            };
            ASSERT_TRUE(Eventually([&] {
                a += first.readAll();
                b += second.readAll();
                return whole(a) && whole(b);
            }));
            for (const QByteArray& bytes : {a, b}) {
                THttpReply reply;
                // The status code follows "HTTP/1.1 "; the body is everything after the head.
                reply.Status = bytes.mid(9, 3).toInt();
                reply.Body = bytes.mid(bytes.indexOf("\r\n\r\n") + 4);
                replies.push_back(reply);
            }
        }
        ASSERT_EQ(StatusesOf(replies), (std::vector<int>{200, 200}));
        std::vector<int> currents{ShowCurrent(replies[0].Json()), ShowCurrent(replies[1].Json())};
        // Sorted, since the order in which the server takes the two connections is not fixed.
        std::sort(currents.begin(), currents.end());
        EXPECT_EQ(currents, (std::vector<int>{1, 2})) << "each answer after its own command";
        EXPECT_NE(replies[0].Json().value(QLatin1String("seq")),
                  replies[1].Json().value(QLatin1String("seq")));
        // Two nexts from nothing loaded end at the second cue, so each ran once.
        EXPECT_EQ(world.Current(), 2) << "each ran once";
    }
}
