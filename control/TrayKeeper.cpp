// SPDX-License-Identifier: GPL-3.0-or-later

#include "TrayKeeper.hpp"

#include "Named.hpp"
#include "SystemTray.hpp"
#include "WindowPlacement.hpp"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

TTrayKeeper::TTrayKeeper(QWidget& window, TWindowPlacement& placement, QMenu* menu,
                         const QString& toolTip)
    : m_window(window)
    , m_placement(placement)
    , m_menu(menu)
    , m_icon(Named(new QSystemTrayIcon(window.windowIcon(), this), "TrayIcon")) {
    m_icon->setToolTip(toolTip);
    // No context menu of the platform's own: every button opens the one menu here, once.
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context ||
                    reason == QSystemTrayIcon::MiddleClick)
                    OpenMenu();
            });
}

TTrayKeeper::~TTrayKeeper() {
    delete m_menu;
}

QPoint TTrayKeeper::WindowPosition() const {
    return m_inTray ? m_restorePosition : m_placement.OuterBounds().topLeft();
}

void TTrayKeeper::WindowStateChanged(bool minimised, bool wanted) {
    if (!minimised && m_placeWhenRestored) {
        m_placeWhenRestored = false;
        m_placement.PlaceFrameAt(m_restorePosition);
    }
    if (!minimised)
        return;
    // Without a tray the window would vanish with no way back, so it goes to the task bar.
    if (wanted && QSystemTrayIcon::isSystemTrayAvailable())
        QMetaObject::invokeMethod(this, &TTrayKeeper::Minimise, Qt::QueuedConnection);
}

void TTrayKeeper::Minimise() {
    if (m_inTray)
        return;
    m_inTray = true;
    m_restorePosition = m_placement.OuterBounds().topLeft();
    // The window stays minimised while hidden: leaving that state maps the window again on X11,
    // so it is left only on the way back.
    m_window.hide();
    m_icon->show();
    m_trayRechecks = 0;
    m_trayWatch = OnSystemTrayChanged([this] {
        m_trayRechecks = 0;
        TrayMayHaveGone();
    });
}

// A tray host can go away at any time (a panel restarted, an applet removed), taking the icon
// with it: the window then goes to the task bar, minimised, as it does where there is no tray.
void TTrayKeeper::TrayMayHaveGone() {
    if (!m_inTray) {
        m_trayWatch.Reset();
        return;
    }
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        // A tray host that exits in order gives up its selection before its window goes, and
        // Qt learns of the loss only from the window: it is asked again for a few seconds, or
        // the window would stay hidden in a tray that is no longer there.
        constexpr int kRechecks = 20;
        constexpr int kRecheckMs = 150;
        if (m_trayRechecks < kRechecks) {
            ++m_trayRechecks;
            QTimer::singleShot(kRecheckMs, this, [this] { TrayMayHaveGone(); });
        }
        return;
    }
    m_trayWatch.Reset();
    m_inTray = false;
    m_icon->hide();
    m_window.showMinimized();
    // Mapped anew, the window may come back with its client area where its frame was: it is put
    // back in its place when the operator brings it up from the task bar.
    m_placeWhenRestored = true;
}

void TTrayKeeper::ShowWindow() {
    if (!m_inTray)
        return;
    m_inTray = false;
    m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized);
    m_window.show();
    if (m_placement.OuterBounds().topLeft() != m_restorePosition)
        m_placement.PlaceFrameAt(m_restorePosition);
    m_window.raise();
    m_window.activateWindow();
    m_icon->hide();
    m_trayWatch.Reset();
}

void TTrayKeeper::OpenMenu() {
    m_menu->popup(QCursor::pos());
    // The keyboard goes into the menu at once, on its first item that can be chosen, so that a
    // screen reader announces the menu and its item as soon as it opens.
    for (QAction* item : m_menu->actions()) {
        if (!item->isSeparator() && item->isEnabled()) {
            m_menu->setActiveAction(item);
            break;
        }
    }
}

void TTrayKeeper::FollowTitle(const QString& title) {
    if (m_icon->isVisible() && m_icon->toolTip() != title)
        m_icon->setToolTip(title);
}

void TTrayKeeper::HideIcon() {
    m_icon->hide();
}
