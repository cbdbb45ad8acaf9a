// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DesktopEvents.hpp"

#include <QObject>
#include <QPoint>

#include <functional>

class QMenu;
class QSystemTrayIcon;
class QWidget;
class TWindowPlacement;

// The control window's place in the system tray: hiding the window behind the tray icon, the
// icon's menu, and the way back, also when the tray itself goes away. UI thread only.
class TTrayKeeper : public QObject {
    Q_OBJECT
public:
    // `menu` is the icon's menu, built by the window; the keeper deletes it with itself, which
    // the window does before the engine that the menu's commands reach goes. `placement` places
    // `window` on its way back.
    TTrayKeeper(QWidget& window, TWindowPlacement& placement, QMenu* menu, const QString& toolTip);
    ~TTrayKeeper() override;

    QSystemTrayIcon* Icon() const { return m_icon; }
    QMenu* Menu() const { return m_menu; }
    bool InTray() const { return m_inTray; }
    // Where the window is, or where it comes back to while hidden in the tray.
    QPoint WindowPosition() const;

    // The window's minimised state changed; `wanted` says whether the operator has it go to the
    // tray when minimised.
    void WindowStateChanged(bool minimised, bool wanted);
    // Hides the window and its taskbar entry behind the tray icon.
    void Minimise();
    // Brings the window back from the tray.
    void ShowWindow();
    // Opens the icon's menu at the mouse, with the keyboard in it.
    void OpenMenu();
    // The icon's tooltip follows the window's title while it shows.
    void FollowTitle(const QString& title);
    // The program ends: the icon goes at once.
    void HideIcon();

private:
    void TrayMayHaveGone();

    QWidget& m_window;
    TWindowPlacement& m_placement;
    QMenu* m_menu;
    QSystemTrayIcon* m_icon;
    bool m_inTray = false;
    QPoint m_restorePosition;
    // Held while the window is hidden in the tray: the tray may go away meanwhile.
    TDesktopSubscription m_trayWatch;
    // How often Qt is asked again after a tray change it did not know of yet.
    int m_trayRechecks = 0;
    bool m_placeWhenRestored = false;
};
