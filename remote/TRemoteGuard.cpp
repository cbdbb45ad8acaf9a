// SPDX-License-Identifier: GPL-3.0-or-later

#include "TRemoteGuard.hpp"

#include <algorithm>

namespace quorvane {

namespace {

constexpr qint64 kCommandWindowMs = 1000;
// How long after it is remembered, or last looked at, a client is looked at again. Nothing a
// client leaves lasts longer, so a client with nothing left to remember is dropped within this
// time after that.
constexpr qint64 kReviewMs =
    std::max({TRemoteGuard::kLockOutMs, TRemoteGuard::kWrongPinMemoryMs, kCommandWindowMs});

} // namespace

QHostAddress TRemoteGuard::Plain(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

bool TRemoteGuard::SamePin(std::string_view given, std::string_view pin) {
    // Every byte of the longer text is compared, whatever the first difference.
    const std::size_t length = std::max(given.size(), pin.size());
    unsigned difference = given.size() == pin.size() ? 0u : 1u;
    for (std::size_t i = 0; i < length; ++i) {
        const auto a = static_cast<unsigned char>(i < given.size() ? given[i] : 0);
        const auto b = static_cast<unsigned char>(i < pin.size() ? pin[i] : 0);
        difference |= static_cast<unsigned>(a ^ b);
    }
    return difference == 0;
}

TRemoteGuard::TClient TRemoteGuard::ClientOf(const QHostAddress& address) {
    const QHostAddress plain = Plain(address);
    if (plain.protocol() == QAbstractSocket::IPv4Protocol)
        return {plain.toIPv4Address(), false};
    const Q_IPV6ADDR bytes = plain.toIPv6Address();
    quint64 network = 0;
    for (int i = 0; i < 8; ++i)
        network = network << 8 | bytes[i];
    return {network, true};
}

bool TRemoteGuard::Idle(const TRecord& record, qint64 now) {
    const qint64 lastCommand =
        record.CommandCount == 0
            ? 0
            : record.Commands[(record.FirstCommand + record.CommandCount - 1) % kCommandsPerSecond];
    return record.LockedUntil <= now &&
           (record.WrongPins == 0 || record.LastWrongPin <= now - kWrongPinMemoryMs) &&
           (record.CommandCount == 0 || lastCommand <= now - kCommandWindowMs);
}

bool TRemoteGuard::LockedOut(const QHostAddress& address, qint64 now) const {
    const auto it = m_clients.constFind(ClientOf(address));
    return it != m_clients.cend() && it->LockedUntil > now;
}

void TRemoteGuard::WrongPin(const QHostAddress& address, qint64 now) {
    while (m_wrongPins.size() >= static_cast<std::size_t>(kWrongPinsPerMinute))
        m_wrongPins.pop_front();
    m_wrongPins.push_back(now);
    TRecord& record = Record(ClientOf(address), now);
    if (record.LastWrongPin <= now - kWrongPinMemoryMs)
        record.WrongPins = 0;
    record.LastWrongPin = now;
    if (++record.WrongPins >= kWrongPinsAllowed) {
        record.WrongPins = 0;
        record.LockedUntil = now + kLockOutMs;
    }
}

void TRemoteGuard::RightPin(const QHostAddress& address, qint64 now) {
    const auto it = m_clients.find(ClientOf(address));
    if (it != m_clients.end())
        it->WrongPins = 0;
    const QHostAddress plain = Plain(address);
    if (!m_trusted.contains(plain) && m_trusted.size() >= kMostTrusted) {
        // The one whose trust ends first makes room; the table is small enough to look through.
        auto earliest = m_trusted.begin();
        for (auto t = m_trusted.begin(); t != m_trusted.end(); ++t)
            if (t.value() < earliest.value())
                earliest = t;
        m_trusted.erase(earliest);
    }
    m_trusted[plain] = now + kTrustMs;
}

bool TRemoteGuard::Trusted(const QHostAddress& address, qint64 now) const {
    const auto it = m_trusted.constFind(Plain(address));
    return it != m_trusted.cend() && it.value() > now;
}

bool TRemoteGuard::PinBudgetSpent(qint64 now) {
    while (!m_wrongPins.empty() && m_wrongPins.front() <= now - kPinBudgetMs)
        m_wrongPins.pop_front();
    return m_wrongPins.size() >= static_cast<std::size_t>(kWrongPinsPerMinute);
}

bool TRemoteGuard::TakeCommand(const QHostAddress& address, qint64 now) {
    TRecord& record = Record(ClientOf(address), now);
    while (record.CommandCount > 0 &&
           record.Commands[record.FirstCommand] <= now - kCommandWindowMs) {
        record.FirstCommand = (record.FirstCommand + 1) % kCommandsPerSecond;
        --record.CommandCount;
    }
    if (record.CommandCount >= kCommandsPerSecond)
        return false;
    record.Commands[(record.FirstCommand + record.CommandCount) % kCommandsPerSecond] = now;
    ++record.CommandCount;
    return true;
}

TRemoteGuard::TRecord& TRemoteGuard::Record(const TClient& client, qint64 now) {
    Forget(now);
    const auto it = m_clients.find(client);
    if (it != m_clients.end())
        return *it;
    // Full: the client remembered longest goes. Clients come in by a wrong PIN, which the budget
    // of all clients holds to a few a minute, or by a command that was let in, so a lock-out is
    // dropped this way only by a flood the budget still caps.
    if (m_clients.size() >= kMostClients) {
        m_clients.remove(m_reviews.front().second);
        m_reviews.pop_front();
    }
    m_reviews.emplace_back(now + kReviewMs, client);
    return m_clients[client];
}

void TRemoteGuard::Forget(qint64 now) {
    while (!m_reviews.empty() && m_reviews.front().first <= now) {
        const TClient client = m_reviews.front().second;
        m_reviews.pop_front();
        const auto it = m_clients.find(client);
        if (it == m_clients.end())
            continue;
        if (Idle(*it, now))
            m_clients.erase(it);
        else
            m_reviews.emplace_back(now + kReviewMs, client);
    }
}

} // namespace quorvane
