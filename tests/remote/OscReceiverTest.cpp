// SPDX-License-Identifier: GPL-3.0-or-later

// The OSC receiver through real UDP on this machine, with liblo's own client as
// the sender and the real engine behind the commands.
#include "Eventually.hpp"
#include "TOscReceiver.hpp"
#include "TRemoteControl.hpp"

#include "engine/EngineHarness.hpp"
#include "remote/NetworkAddress.hpp"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>
#include <functional>
#include <gtest/gtest.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <vector>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// The address the socket is bound to, as the kernel reports it.
QHostAddress BoundAddress(int socket, quint16* port = nullptr) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    const QHostAddress bound(reinterpret_cast<const sockaddr*>(&address));
    if (port && address.ss_family == AF_INET)
        *port = ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    return bound;
}

class OscReceiverTest : public ::testing::Test {
protected:
    EngineWorld world;
    TRemoteControl remote{world.engine};
    quint16 port = 0;

    void SetUp() override { world.Prepare(0, 5, 2); }

    TOscReceiver& Start(RemoteListen listen, bool oscFromNetwork) {
        TRemoteSettings settings;
        settings.Enabled = true;
        settings.Port = 0;
        settings.OSC = true;
        settings.Listen = listen;
        settings.OSCFromNetwork = oscFromNetwork;
        EXPECT_EQ(remote.Apply(settings), QString());
        port = remote.Port();
        EXPECT_NE(port, 0);
        EXPECT_NE(remote.Osc(), nullptr);
        return *remote.Osc();
    }
    // A liblo client sending to `to` on the remote's port.
    lo_address Target(const QHostAddress& to = QHostAddress(QHostAddress::LocalHost)) const {
        return lo_address_new(to.toString().toUtf8().constData(), std::to_string(port).c_str());
    }
};

} // namespace

TEST_F(OscReceiverTest, TheSocketListensOnlyWhereTheOperatorAllowsOsc) {
    struct Case {
        const char* name;
        RemoteListen listen;
        bool oscFromNetwork;
        const char* bound;
    } cases[] = {
        {"this computer only", RemoteListen::Local, false, "127.0.0.1"},
        {"this computer only, though OSC from other computers is ticked", RemoteListen::Local, true,
         "127.0.0.1"},
        {"other computers, but not for OSC", RemoteListen::Network, false, "127.0.0.1"},
        {"other computers, OSC from them too", RemoteListen::Network, true, "0.0.0.0"},
    };
    int start = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOscReceiver& osc = Start(c.listen, c.oscFromNetwork);
        quint16 boundPort = 0;
        EXPECT_EQ(BoundAddress(osc.SocketDescriptor(), &boundPort).toString().toStdString(),
                  c.bound);
        EXPECT_EQ(boundPort, port);

        // Programs on this machine reach it in every case.
        lo_address target = Target();
        lo_send(target, "/quorvane/start", "i", ++start);
        lo_address_free(target);
        EXPECT_TRUE(Eventually([&] { return world.engine.Counter.StartTime == start; }));
        EXPECT_EQ(osc.Executed(), 1);
    }

    // Where OSC from other computers is taken, a packet from this machine's
    // network address runs too.
    const QHostAddress network = NetworkAddress();
    if (network.isNull())
        GTEST_SKIP() << "no network address to send from";
    TOscReceiver& osc = Start(RemoteListen::Network, true);
    lo_address target = Target(network);
    lo_send(target, "/quorvane/start", "i", 7);
    lo_address_free(target);
    EXPECT_TRUE(Eventually([&] { return world.engine.Counter.StartTime == 7; }));
    EXPECT_EQ(osc.Executed(), 1);
    EXPECT_EQ(osc.Ignored(), 0);
}

TEST_F(OscReceiverTest, ABurstIsReadInTurnsOfTheEventLoopInOrderAndWhole) {
    TOscReceiver& osc = Start(RemoteListen::Local, false);
    const auto handled = [&] { return osc.Executed() + osc.Refused() + osc.Ignored(); };

    // Every fifth packet sets the start time to the next number, the others are
    // no command: at any moment the start time says how far the packets were read
    // in their order. 40 commands stay under the rate limit, so none is refused.
    constexpr int kPackets = 200;
    constexpr int kFirstStart = 100;
    lo_address target = Target();
    for (int k = 0; k < kPackets; ++k) {
        if (k % 5 == 0)
            lo_send(target, "/quorvane/start", "i", kFirstStart + k / 5);
        else
            lo_send(target, "/quorvane/nothing", "i", k);
    }
    lo_address_free(target);

    // The whole burst waits in the socket before the event loop runs: nothing is
    // read yet. A call posted now runs once on each turn of the loop and notes
    // how far the reading has come.
    struct TTurn {
        int Handled;
        int StartTime;
    };
    std::vector<TTurn> turns;
    bool sampling = true;
    QObject sampler;
    std::function<void()> sample = [&] {
        turns.push_back({handled(), world.engine.Counter.StartTime});
        if (sampling)
            QTimer::singleShot(0, &sampler, sample);
    };
    turns.push_back({handled(), world.engine.Counter.StartTime});
    QTimer::singleShot(0, &sampler, sample);
    ASSERT_TRUE(Eventually([&] { return handled() == kPackets; },
                           [&] { return QString::number(handled()); }));
    sampling = false;
    sample();

    EXPECT_EQ(osc.Executed(), kPackets / 5);
    EXPECT_EQ(osc.Refused(), 0);
    EXPECT_EQ(osc.Ignored(), kPackets - kPackets / 5);
    EXPECT_EQ(world.engine.Counter.StartTime, kFirstStart + (kPackets - 1) / 5);

    int turnsThatRead = 0;
    for (std::size_t i = 1; i < turns.size(); ++i) {
        const int read = turns[i].Handled - turns[i - 1].Handled;
        EXPECT_LE(read, TOscReceiver::kPacketsPerWake) << "turn " << i;
        turnsThatRead += read > 0;
        if (turns[i].Handled > 0) {
            EXPECT_EQ(turns[i].StartTime, kFirstStart + (turns[i].Handled - 1) / 5)
                << "turn " << i << " after " << turns[i].Handled << " packets";
        }
    }
    EXPECT_GE(turnsThatRead,
              (kPackets + TOscReceiver::kPacketsPerWake - 1) / TOscReceiver::kPacketsPerWake);
}

TEST_F(OscReceiverTest, ABundleRunsItsCommandsInTheirOrderAndABrokenOneNone) {
    TOscReceiver& osc = Start(RemoteListen::Local, false);
    lo_address target = Target();

    // The start time, then (in a bundle of its own) Set Start: the count takes the new start
    // time only if the two run in this order. Dated a minute ahead, it still runs on arrival.
    lo_timetag later;
    lo_timetag_now(&later);
    later.sec += 60;
    lo_bundle bundle = lo_bundle_new(later);
    lo_bundle inner = lo_bundle_new(LO_TT_IMMEDIATE);
    lo_message start = lo_message_new();
    lo_message_add_int32(start, 21);
    lo_bundle_add_message(bundle, "/quorvane/start", start);
    lo_bundle_add_message(inner, "/quorvane/setstart", lo_message_new());
    lo_bundle_add_bundle(bundle, inner);
    lo_bundle_add_message(bundle, "/quorvane/nothing", lo_message_new());
    ASSERT_GT(lo_send_bundle(target, bundle), 0);
    lo_bundle_free_recursive(bundle);
    ASSERT_TRUE(Eventually([&] { return osc.Executed() == 2 && osc.Ignored() == 1; }));
    EXPECT_EQ(world.engine.Counter.StartTime, 21);
    EXPECT_EQ(world.engine.Counter.Count, 21);

    // Bundles whose lengths do not add up are ignored whole, each counted once.
    lo_message run = lo_message_new();
    QByteArray message(static_cast<qsizetype>(lo_message_length(run, "/quorvane/run")), '\0');
    lo_message_serialise(run, "/quorvane/run", message.data(), nullptr);
    lo_message_free(run);
    const auto bundleOf = [](const QByteArray& element, quint32 length) {
        QByteArray bytes("#bundle\0\0\0\0\0\0\0\0\1", 16);
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((length >> shift) & 0xFF);
        return bytes + element;
    };
    const auto size = [](const QByteArray& bytes) { return static_cast<quint32>(bytes.size()); };
    QByteArray deep = message;
    for (int i = 0; i < 100; ++i)
        deep = bundleOf(deep, size(deep));
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"an element longer than the bundle", bundleOf(message, size(message) + 4)},
        {"an element length that is no multiple of four", bundleOf(message, size(message) - 2)},
        {"a time tag cut short", QByteArray("#bundle\0\0\0\0\0", 12)},
        {"bundles nested far deeper than a controller sends", deep},
    };
    // Each is followed by a command that shows when the receiver has read it.
    QUdpSocket raw;
    int marker = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int ignored = osc.Ignored();
        raw.writeDatagram(c.bytes, QHostAddress(QHostAddress::LocalHost), port);
        lo_send(target, "/quorvane/start", "i", ++marker);
        ASSERT_TRUE(Eventually([&] { return world.engine.Counter.StartTime == marker; }));
        EXPECT_EQ(osc.Ignored(), ignored + 1);
        EXPECT_NE(world.engine.CurrentState(), CounterState::Running);
    }
    lo_address_free(target);
}
