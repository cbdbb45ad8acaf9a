#pragma once

#include <QHash>
#include <QHostAddress>
#include <QString>
#include <deque>

namespace quorvane {

// The limits on what one client address may do: a lock-out after too many wrong PINs and a cap
// on commands a second. Times are milliseconds from the caller's monotonic clock. UI thread only.
class TRemoteGuard {
public:
    static constexpr int kWrongPinsAllowed = 5;
    static constexpr qint64 kLockOutMs = 60000;
    static constexpr int kCommandsPerSecond = 50;

    bool LockedOut(const QHostAddress& address, qint64 now) const;
    // Counts a wrong PIN; the fifth in a row locks the address out.
    void WrongPin(const QHostAddress& address, qint64 now);
    void RightPin(const QHostAddress& address);
    // Whether one more command fits in the last second's allowance; counts it when it does.
    bool TakeCommand(const QHostAddress& address, qint64 now);

    // The same address whether it came as IPv4 or IPv4 mapped into IPv6.
    static QHostAddress Plain(const QHostAddress& address);

private:
    struct TRecord {
        int WrongPins = 0;
        qint64 LockedUntil = 0;
        std::deque<qint64> Commands;
    };
    void Forget(qint64 now);
    QHash<QString, TRecord> m_records;
};

} // namespace quorvane
