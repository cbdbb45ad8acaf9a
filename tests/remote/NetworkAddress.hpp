// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// This machine's first IPv4 address that is not a loopback one: what is sent from there counts
// as from another computer. Null on a machine with the loopback address only.
#include <QHostAddress>
#include <QNetworkInterface>

namespace quorvane::testing {

inline QHostAddress NetworkAddress() {
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (!(interface.flags() & QNetworkInterface::IsUp) ||
            (interface.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.ip();
    }
    return {};
}

} // namespace quorvane::testing
