// SPDX-License-Identifier: GPL-3.0-or-later

// The guard under a flood of clients: one wrong PIN, the lock-out checks of a request and one
// command from each of 20,000 IPv6 hosts, each with a /64 of its own, then the same again a
// minute later when the first ones are forgotten. Figures: the time per client, the most time one
// client took, and how many clients the guard remembers.
#include "TRemoteGuard.hpp"

#include <QHostAddress>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kClients = 20000;

QHostAddress Host(int n) {
    return QHostAddress(
        QStringLiteral("2001:db8:%1:%2::1").arg(n >> 16, 0, 16).arg(n & 0xFFFF, 0, 16));
}

} // namespace

int main() {
    using Clock = std::chrono::steady_clock;
    std::vector<QHostAddress> hosts;
    hosts.reserve(kClients);
    for (int n = 0; n < kClients; ++n)
        hosts.push_back(Host(n));
    quorvane::TRemoteGuard guard;
    for (int round = 0; round < 2; ++round) {
        const qint64 start = 1000 + round * 120000;
        double total = 0;
        double most = 0;
        for (int n = 0; n < kClients; ++n) {
            const qint64 now = start + n / 10;
            const auto before = Clock::now();
            // A request is checked twice for a lock-out (at its head and at its command).
            guard.LockedOut(hosts[n], now);
            guard.LockedOut(hosts[n], now);
            guard.WrongPin(hosts[n], now);
            guard.TakeCommand(hosts[n], now);
            const double us =
                std::chrono::duration<double, std::micro>(Clock::now() - before).count();
            total += us;
            most = std::max(most, us);
        }
        std::printf("round %d: %d clients, %.3f us a client on average, %.1f us at most, "
                    "%.1f ms in all; %lld clients remembered\n",
                    round + 1, kClients, total / kClients, most, total / 1000,
                    static_cast<long long>(guard.Clients()));
    }
    return 0;
}
