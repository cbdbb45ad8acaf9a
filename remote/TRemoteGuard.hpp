// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QHostAddress>
#include <array>
#include <deque>
#include <string_view>
#include <utility>

namespace quorvane {

// The limits on what one client may do: a lock-out after too many wrong PINs and a cap on
// commands a second, and a cap on wrong PINs from all clients together. A client is an IPv4
// address or an IPv6 /64 network: one host is usually given a whole /64 and can pick any address
// in it. Times are milliseconds from the caller's monotonic clock. Every call takes constant
// time, amortised, however many clients there are. UI thread only.
class TRemoteGuard {
public:
    static constexpr int kWrongPinsAllowed = 5;
    static constexpr qint64 kLockOutMs = 60000;
    // A client's wrong PINs are forgotten this long after its last one.
    static constexpr qint64 kWrongPinMemoryMs = 60000;
    static constexpr int kCommandsPerSecond = 50;
    // Wrong PINs from all clients together in any minute. Once they are spent no PIN from another
    // computer is checked until the oldest is a minute old, so many addresses guess no faster
    // than this either.
    static constexpr int kWrongPinsPerMinute = 20;
    static constexpr qint64 kPinBudgetMs = 60000;
    // The most clients remembered at once.
    static constexpr qsizetype kMostClients = 4096;
    // An address that gave the right PIN is not held by the budget for this long after, so that
    // the operator's own controller keeps working while others guess; at most this many such
    // addresses are remembered, each exactly (not by its /64, which a whole venue may share).
    static constexpr qint64 kTrustMs = 3600 * 1000;
    static constexpr qsizetype kMostTrusted = 64;

    bool LockedOut(const QHostAddress& address, qint64 now) const;
    // Counts a wrong PIN from the client and towards the budget of all clients; the fifth within
    // a minute of each other locks the client out.
    void WrongPin(const QHostAddress& address, qint64 now);
    void RightPin(const QHostAddress& address, qint64 now);
    // Whether the address gave the right PIN within the last kTrustMs.
    bool Trusted(const QHostAddress& address, qint64 now) const;
    // Whether the wrong PINs of the last minute, from all clients, have used up the budget.
    bool PinBudgetSpent(qint64 now);
    // Whether one more command fits in the last second's allowance; counts it when it does.
    bool TakeCommand(const QHostAddress& address, qint64 now);
    // How many clients are remembered now.
    qsizetype Clients() const { return m_clients.size(); }

    // Whether `given` is the PIN, in a time that does not depend on where they differ, so that
    // timing the answers does not tell a guesser how much of the PIN was right.
    static bool SamePin(std::string_view given, std::string_view pin);
    // The same address whether it came as IPv4 or IPv4 mapped into IPv6.
    static QHostAddress Plain(const QHostAddress& address);

private:
    // An IPv4 address, or the first 64 bits of an IPv6 one.
    struct TClient {
        quint64 Bits = 0;
        bool IPv6 = false;
        bool operator==(const TClient&) const = default;
        friend size_t qHash(const TClient& client, size_t seed = 0) {
            return qHashMulti(seed, client.Bits, client.IPv6);
        }
    };
    struct TRecord {
        int WrongPins = 0;
        qint64 LastWrongPin = 0;
        qint64 LockedUntil = 0;
        // The times of the last second's commands, a ring from `FirstCommand`.
        std::array<qint64, kCommandsPerSecond> Commands{};
        int FirstCommand = 0;
        int CommandCount = 0;
    };
    static TClient ClientOf(const QHostAddress& address);
    static bool Idle(const TRecord& record, qint64 now);
    TRecord& Record(const TClient& client, qint64 now);
    void Forget(qint64 now);

    QHash<TClient, TRecord> m_clients;
    // Each remembered client once, by the time it is next looked at, earliest first: a client
    // with nothing left to remember is then dropped, any other looked at again a minute later.
    std::deque<std::pair<qint64, TClient>> m_reviews;
    // The times of the last minute's wrong PINs from all clients, oldest first.
    std::deque<qint64> m_wrongPins;
    // Addresses that gave the right PIN, with the time their trust ends.
    QHash<QHostAddress, qint64> m_trusted;
};

} // namespace quorvane
