// SPDX-License-Identifier: GPL-3.0-or-later

// What keeps guessers and floods of clients in check: lock-outs that end, a table of clients that
// stays bounded, an IPv6 host counted by its /64, a budget of wrong PINs shared by all addresses,
// and the PIN as the server takes it over a real WebSocket. Also what a remote message leaves in
// the operator's editor.
#include "RemoteCommands.hpp"
#include "TRemoteControl.hpp"
#include "TRemoteGuard.hpp"
#include "TRemoteServer.hpp"

#include "Eventually.hpp"
#include "engine/EngineHarness.hpp"
#include "remote/NetworkAddress.hpp"

#include <QJsonDocument>
#include <QNetworkInterface>
#include <QWebSocket>
#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testing;

namespace {

// Parses the text as an IPv4 or IPv6 address; a text that does not parse gives a null
// QHostAddress, which these tests never pass.
QHostAddress Address(const char* text) {
    return QHostAddress(QString::fromLatin1(text));
}

// The host `n` of a flood in which every host has a /64 of its own.
QHostAddress HostOfItsOwnNetwork(int n) {
    // The upper 16 bits of n fill the third group and the lower 16 the fourth, so distinct
    // non-negative n below 2^32 give distinct /64 prefixes; for example n = 70000 = 0x11170 gives
    // 2001:db8:1:1170::1.
    return QHostAddress(
        QStringLiteral("2001:db8:%1:%2::1").arg(n >> 16, 0, 16).arg(n & 0xFFFF, 0, 16));
}

} // namespace

// Four wrong PINs land at 1000 ms and the fifth at 1000 + gap. At a gap of 59999 the four are
// still remembered, so the fifth reaches the lock-out; at 60000 they are forgotten and the fifth
// counts as the first. The third case puts a command half a second before the fifth, so the
// client's entry is still alive, and shows that its old wrong PINs expire all the same.
TEST(RemoteGuard, WrongPinsAreForgottenAMinuteAfterTheLast) {
    const struct {
        const char* name;
        qint64 gap;             // from the fourth wrong PIN to the fifth
        bool commandJustBefore; // which keeps the client remembered past the minute
        bool lockedOut;
    } cases[] = {
        {"the fifth within a minute of the fourth locks out", 59999, false, true},
        {"the fifth a minute after the fourth starts a new count", 60000, false, false},
        {"the fifth a minute after the fourth, from a client that also sends commands", 60000, true,
         false},
    };
    for (const auto& c : cases) {
        // A new guard for each case, so no count carries from one case into the next.
        TRemoteGuard guard;
        const QHostAddress client = Address("192.0.2.7");
        for (int i = 0; i < 4; ++i)
            guard.WrongPin(client, 1000);
        if (c.commandJustBefore) {
            // At 1000 + 60000 - 500 = 60500 ms, half a second before the fifth wrong PIN;
            // TakeCommand returns true when the command is within the client's allowance.
            ASSERT_TRUE(guard.TakeCommand(client, 1000 + c.gap - 500)) << c.name;
        }
        guard.WrongPin(client, 1000 + c.gap);
        // Asked at the very millisecond of the fifth wrong PIN, before any more time has passed.
        EXPECT_EQ(guard.LockedOut(client, 1000 + c.gap), c.lockedOut) << c.name;
    }
}

// Each other address is checked against both the lock-out and the command allowance of client. The
// IPv4 case carries the same four leading bytes as 2001:db8 (0x20, 0x01, 0x0d, 0xb8 are 32, 1, 13,
// 184), so a comparison of raw bytes that ignored the address family would join the two.
TEST(RemoteGuard, AnIPv6HostIsCountedByItsSlash64) {
    const struct {
        const char* name;
        const char* other;
        bool sameClient;
    } cases[] = {
        {"another address in the same /64", "2001:db8:1:2:ffff:ffff:ffff:fffe", true},
        {"the next /64", "2001:db8:1:3::1", false},
        {"the IPv4 address with the same first bytes", "32.1.13.184", false},
    };
    const QHostAddress client = Address("2001:db8:1:2::1");
    for (const auto& c : cases) {
        const QHostAddress other = Address(c.other);
        TRemoteGuard guard;
        // kWrongPinsAllowed wrong PINs lock client out, so whether other is locked out tells
        // whether the guard files it under the same entry.
        for (int i = 0; i < TRemoteGuard::kWrongPinsAllowed; ++i)
            guard.WrongPin(client, 1000);
        EXPECT_EQ(guard.LockedOut(other, 1000), c.sameClient) << c.name;
        // Spends client's whole allowance for the second at 2000 ms; a command from other in that
        // same millisecond then passes only if it has an allowance of its own.
        for (int i = 0; i < TRemoteGuard::kCommandsPerSecond; ++i)
            ASSERT_TRUE(guard.TakeCommand(client, 2000)) << c.name;
        EXPECT_EQ(guard.TakeCommand(other, 2000), !c.sameClient) << c.name;
    }
}

TEST(RemoteGuard, ClientsWithNothingLeftAreForgottenAndTheirNumberIsBounded) {
    TRemoteGuard guard;
    // One wrong PIN from each of 20,000 hosts, each with a /64 of its own.
    for (int n = 0; n < 20000; ++n) {
        // The timestamps rise by 1 ms every 100 hosts, so the last wrong PIN falls at 1000 + 19999
        // / 100 = 1199 ms.
        guard.WrongPin(HostOfItsOwnNetwork(n), 1000 + n / 100);
        // Checked after every insertion, so the table may never pass kMostClients even for a
        // moment.
        ASSERT_LE(guard.Clients(), TRemoteGuard::kMostClients) << n;
    }
    // A minute after the last wrong PIN there is nothing left to remember of any of them.
    const qint64 later = 1000 + 20000 / 100 + TRemoteGuard::kWrongPinMemoryMs;
    // later is 1200 + kWrongPinMemoryMs, one millisecond more than the memory after the last wrong
    // PIN at 1199, so every host of the flood has expired when this command arrives.
    ASSERT_TRUE(guard.TakeCommand(Address("192.0.2.7"), later));
    // The commanding address is the only entry left; none of the 20,000 hosts remains.
    EXPECT_EQ(guard.Clients(), 1);
}

// One wrong PIN from each of kWrongPinsPerMinute separate /64s, 1 ms apart from 1000 ms on, so no
// client reaches its own lock-out and only the shared budget fills.
TEST(RemoteGuard, WrongPinsFromAllAddressesShareABudgetAMinute) {
    TRemoteGuard guard;
    for (int i = 0; i < TRemoteGuard::kWrongPinsPerMinute; ++i) {
        EXPECT_FALSE(guard.PinBudgetSpent(1000 + i)) << i;
        guard.WrongPin(HostOfItsOwnNetwork(i), 1000 + i);
    }
    EXPECT_FALSE(guard.LockedOut(HostOfItsOwnNetwork(0), 1000)) << "one wrong PIN each";
    // At 60999 ms the oldest wrong PIN, from 1000 ms, is 59999 ms old, so all of them still count.
    EXPECT_TRUE(guard.PinBudgetSpent(1000 + 59999));
    // At 61000 ms the first wrong PIN is exactly a minute old and drops out, leaving one below the
    // budget: the window slides one entry at a time.
    EXPECT_FALSE(guard.PinBudgetSpent(1000 + 60000)) << "the first is a minute old";
    // One new wrong PIN from an address not seen before fills the freed place again.
    guard.WrongPin(Address("192.0.2.7"), 1000 + 60000);
    EXPECT_TRUE(guard.PinBudgetSpent(1000 + 60000));
}

// SamePin is true only when length and every byte agree: a changed digit, a text one shorter or
// longer, a dropped leading zero and the empty text all fail against "0246".
TEST(RemoteGuard, ComparesThePinWhole) {
    const struct {
        const char* given;
        bool same;
    } cases[] = {
        {"0246", true},   {"0245", false}, {"1246", false}, {"024", false},
        {"02460", false}, {"246", false},  {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TRemoteGuard::SamePin(c.given, "0246"), c.same) << c.given;
    // Two empty texts compare equal; this is about the comparison alone, not about whether the
    // server accepts an empty PIN.
    EXPECT_TRUE(TRemoteGuard::SamePin("", ""));
    // The view is five bytes long with a zero byte last; a comparison that stopped at the first
    // zero byte would call the two equal.
    EXPECT_FALSE(TRemoteGuard::SamePin(std::string_view("0246\0", 5), "0246"))
        << "a byte of zero after the PIN";
}

// The server side of the shared budget: once kWrongPinsPerMinute wrong PINs have come in, a right
// PIN from an address with no history is refused with 403, while an address that proved itself
// earlier and both loopback addresses are still served.
TEST(RemoteServerAccess, OnceTheBudgetIsSpentNoPinFromAnotherComputerIsTaken) {
    EngineWorld world;
    world.Prepare(0, 10);
    TRemoteGuard guard;
    TRemoteSettings settings;
    settings.Listen = RemoteListen::Network;
    settings.PIN = "0246";
    TRemoteServer server(world.engine, guard, settings);
    const QString wrong = QStringLiteral("1111");
    const QString right = QStringLiteral("0246");
    // The operator's controller, on the same /64 as a guesser, gave the right PIN before.
    const QHostAddress controller = Address("2001:db8:1:2::10");
    // The order matters: the controller's right PIN comes before the budget is spent, which is
    // what keeps it served afterwards.
    ASSERT_EQ(server.CommandAccess(controller, &right).Status, 200);
    // Each guess comes from its own /64 and gets 401, so the budget fills without any one address
    // being locked out.
    for (int i = 0; i < TRemoteGuard::kWrongPinsPerMinute; ++i)
        ASSERT_EQ(server.CommandAccess(HostOfItsOwnNetwork(i), &wrong).Status, 401) << i;
    const TRemoteAnswer refused = server.CommandAccess(Address("203.0.113.9"), &right);
    EXPECT_EQ(refused.Status, 403) << "even the right PIN, from an address not yet seen";
    EXPECT_TRUE(refused.Error.contains(QLatin1String("wrong PINs"))) << refused.Error.toStdString();
    EXPECT_EQ(server.CommandAccess(controller, &right).Status, 200)
        << "an address that gave the right PIN keeps working";
    // Trust is kept for the exact address that gave the right PIN, not for its /64, unlike the
    // wrong-PIN counts.
    EXPECT_EQ(server.CommandAccess(Address("2001:db8:1:2::11"), &right).Status, 403)
        << "its neighbour on the same /64 is not trusted";
    // Loopback passes no PIN at all (nullptr) and is served on IPv4 and IPv6 alike.
    EXPECT_EQ(server.CommandAccess(QHostAddress(QHostAddress::LocalHost), nullptr).Status, 200);
    EXPECT_EQ(server.CommandAccess(QHostAddress(QHostAddress::LocalHostIPv6), nullptr).Status, 200);
}

// The PIN is asked only of addresses other than loopback, so the test needs this machine's network
// address and skips without one.
TEST(RemoteServerAccess, APinSentAsANumberIsRefusedWithoutCountingAsWrong) {
    const QHostAddress network = NetworkAddress();
    if (network.isNull())
        GTEST_SKIP() << "this machine has no network address besides the loopback one";
    EngineWorld world;
    world.Prepare(0, 10);
    TRemoteControl remote(world.engine);
    TRemoteSettings settings;
    settings.Enabled = true;
    settings.Port = 0;
    settings.Listen = RemoteListen::Network;
    settings.PIN = "0246";
    ASSERT_EQ(remote.Apply(settings), QString());

    // From this machine's network address, which counts as another computer.
    QWebSocket client;
    std::vector<QJsonObject> answers;
    // Only answers to commands are kept; the state and change messages of the feed are dropped.
    QObject::connect(&client, &QWebSocket::textMessageReceived, [&](const QString& text) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        if (message.value(QLatin1String("type")) == QLatin1String("answer"))
            answers.push_back(message);
    });
    client.open(QUrl(QStringLiteral("ws://%1:%2/ws").arg(network.toString()).arg(remote.Port())));
    ASSERT_TRUE(Eventually([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    // Waits for one answer more than before and returns the newest; on timeout it returns an empty
    // object, whose status reads as 0 and fails the checks below.
    const auto send = [&](const char* json) {
        const std::size_t seen = answers.size();
        client.sendTextMessage(QString::fromUtf8(json));
        EXPECT_TRUE(Eventually([&] { return answers.size() > seen; }));
        return answers.size() > seen ? answers.back() : QJsonObject();
    };
    // More than the lock-out allows: none of them counts as a wrong PIN.
    for (int i = 0; i <= TRemoteGuard::kWrongPinsAllowed; ++i) {
        // The loop sends kWrongPinsAllowed + 1 of these, one more than a lock-out needs, so if any
        // counted as a wrong PIN the last would be locked out. The PIN here is the JSON number
        // 246, not the text "0246".
        const QJsonObject answer = send(R"({"command": "times", "start": 60, "pin": 246})");
        EXPECT_EQ(answer.value(QLatin1String("status")).toInt(), 400) << i;
        EXPECT_EQ(answer.value(QLatin1String("error")).toString(),
                  QStringLiteral("the PIN must be sent as a text"))
            << i;
    }
    // Still the 10 given to Prepare: none of the refused commands changed the start time.
    EXPECT_EQ(world.engine.Counter.StartTime, 10);
    // The right PIN as text goes through afterwards, which shows the address was never locked out.
    const QJsonObject answer = send(R"({"command": "times", "start": 60, "pin": "0246"})");
    EXPECT_EQ(answer.value(QLatin1String("status")).toInt(), 200);
    EXPECT_EQ(world.engine.Counter.StartTime, 60);
}

// A remote message shows its own trimmed text on the display without writing into the operator's
// message editor; the cases vary the display mode and whether the editor holds text.
TEST(RemoteMessage, LeavesTheOperatorsUnsentTextInTheEditor) {
    const struct {
        const char* name;
        int displayMode; // the index of the message's display mode
        const char* unsent;
    } cases[] = {
        {"steady, with a text typed and not sent", 0, "  Five minutes left"},
        {"flashing, with a text typed and not sent", 1, "Five minutes left"},
        {"steady, with an empty editor", 0, ""},
    };
    for (const auto& c : cases) {
        EngineWorld world;
        world.Prepare(0, 10);
        TControls& controls = world.engine.Controls;
        // Index 0 is the steady mode and 1 the flashing one, as the case names say.
        controls.edMessageDisplayMode.SetItemIndex(c.displayMode);
        controls.edtMessageText.SetText(c.unsent);
        // The text arrives with a space on each side and is shown without them.
        ASSERT_EQ(RunRemoteCommand(world.engine, *RemoteCommandNamed("message"),
                                   {{QStringLiteral("text"), QStringLiteral(" Wrap up ")}})
                      .Status,
                  200)
            << c.name;
        EXPECT_EQ(world.display.messageLabel, "Wrap up") << c.name;
        EXPECT_EQ(controls.edtMessageText.Text(), c.unsent) << c.name;
        // Showing, as after any Send: the editor locked and Send off until Clear.
        EXPECT_FALSE(controls.edtMessageText.Enabled()) << c.name;
        EXPECT_FALSE(world.engine.actMessageSend.Enabled()) << c.name;
        // A flash phase of 1 and then of 0: after the blink the label must show the remote's text
        // again, not the editor's.
        world.engine.MessageOverlay.ShowFlashPhase(1);
        world.engine.MessageOverlay.ShowFlashPhase(0);
        EXPECT_EQ(world.display.messageLabel, "Wrap up") << c.name << ": the flash shows it again";

        // Clear unlocks the editor and leaves its text; Send is then on only when the editor holds
        // something, so the empty-editor case ends with Send off.
        world.engine.actMessageClear.Execute();
        EXPECT_EQ(controls.edtMessageText.Text(), c.unsent) << c.name;
        EXPECT_EQ(world.engine.actMessageSend.Enabled(), *c.unsent != '\0') << c.name;
    }
}
