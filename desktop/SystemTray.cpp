// SPDX-License-Identifier: GPL-3.0-or-later

#include "SystemTray.hpp"

#include "DesktopConnection.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <string>

#ifdef QUORVANE_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#endif

TDesktopSubscription OnSystemTrayChanged(std::function<void()> changed) {
    // Qt's own idea of the tray follows the same events, which may reach it after this: the
    // caller is told once the events at hand are all handled. The guard object ends the
    // delivery of a notice still queued when the subscription ends.
    auto* guard = new QObject;
    const auto notify = [guard, changed = std::move(changed)] {
        QTimer::singleShot(0, guard, changed);
    };
    std::vector<TDesktopSubscription> subscriptions;
    TDesktopConnection& x = TDesktopConnection::Application();
    for (std::size_t screen = 0; screen < x.Roots().size(); ++screen) {
        const TNativeId selection = x.Atom("_NET_SYSTEM_TRAY_S" + std::to_string(screen));
        x.WatchSelection(selection);
        subscriptions.push_back(x.Events().OnSelectionOwner(selection, notify));
    }
#ifdef QUORVANE_HAVE_DBUS
    auto* watcher = new QDBusServiceWatcher(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                            QDBusConnection::sessionBus(),
                                            QDBusServiceWatcher::WatchForOwnerChange, guard);
    QObject::connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, guard, notify);
#endif
    subscriptions.emplace_back([guard = QPointer<QObject>(guard)] {
        // Later: the notice being delivered may be the one that ends the subscription.
        if (guard)
            guard->deleteLater();
    });
    return TDesktopSubscription::All(std::move(subscriptions));
}
