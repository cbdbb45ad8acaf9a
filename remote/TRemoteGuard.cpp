#include "TRemoteGuard.hpp"

namespace quorvane {

namespace {

// Addresses with nothing left to remember are dropped once there are this many, so a flood
// from many addresses cannot grow the table without end.
constexpr qsizetype kRecordsKept = 1024;

QString KeyOf(const QHostAddress& address) {
    return TRemoteGuard::Plain(address).toString();
}

} // namespace

QHostAddress TRemoteGuard::Plain(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

bool TRemoteGuard::LockedOut(const QHostAddress& address, qint64 now) const {
    const auto it = m_records.constFind(KeyOf(address));
    return it != m_records.cend() && it->LockedUntil > now;
}

void TRemoteGuard::WrongPin(const QHostAddress& address, qint64 now) {
    Forget(now);
    TRecord& record = m_records[KeyOf(address)];
    if (++record.WrongPins >= kWrongPinsAllowed) {
        record.WrongPins = 0;
        record.LockedUntil = now + kLockOutMs;
    }
}

void TRemoteGuard::RightPin(const QHostAddress& address) {
    const auto it = m_records.find(KeyOf(address));
    if (it != m_records.end())
        it->WrongPins = 0;
}

bool TRemoteGuard::TakeCommand(const QHostAddress& address, qint64 now) {
    Forget(now);
    TRecord& record = m_records[KeyOf(address)];
    while (!record.Commands.empty() && record.Commands.front() <= now - 1000)
        record.Commands.pop_front();
    if (record.Commands.size() >= static_cast<std::size_t>(kCommandsPerSecond))
        return false;
    record.Commands.push_back(now);
    return true;
}

void TRemoteGuard::Forget(qint64 now) {
    if (m_records.size() < kRecordsKept)
        return;
    for (auto it = m_records.begin(); it != m_records.end();) {
        const bool idle = it->LockedUntil <= now && it->WrongPins == 0 &&
                          (it->Commands.empty() || it->Commands.back() <= now - 1000);
        it = idle ? m_records.erase(it) : std::next(it);
    }
}

} // namespace quorvane
