// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <Qt>
#include <memory>
#include <vector>

class QWidget;

// Sets or clears one flag of a top-level window and returns whether it changed anything. A window
// that exists on the screen keeps its native window: the flag goes to it directly, so it is not
// hidden and shown again (which would move it, lose its state or flash), and the window manager
// restyles it in place. A window not yet created simply takes the flag for its creation.
bool SetWindowFlagInPlace(QWidget& window, Qt::WindowType flag, bool on);

// Keeps the window above all other windows, or lets it go back among them. It changes nothing
// while the wanted state is already in force, since the control window re-asserts the state
// every 100 ms on both of its windows.
bool ApplyStayOnTop(QWidget& window, bool onTop);

// Raises windows that are to stay above the others, ten times a second. Raising a window that is
// already on top is not free: the window manager restacks it, and every client on the display
// hears of the new stacking order. On an X display whose window manager publishes that order
// (_NET_CLIENT_LIST_STACKING on the root window), the order is read again only after the window
// manager reports a change, and the windows are raised only when they are not the topmost ones.
// Elsewhere every call raises them. UI thread only.
class TStackingKeeper {
public:
    TStackingKeeper();
    ~TStackingKeeper();
    TStackingKeeper(const TStackingKeeper&) = delete;
    TStackingKeeper& operator=(const TStackingKeeper&) = delete;

    // Raises the windows, the lowest first, unless they are already the topmost windows of the
    // screen in this order (the last one on top).
    void Raise(const std::vector<QWidget*>& windows);
    // How many times a window was raised since creation.
    int Raises() const { return m_raises; }

private:
    class Watch;
    bool OnTopInOrder(const std::vector<QWidget*>& windows);

    std::unique_ptr<Watch> m_watch;
    std::vector<QWidget*> m_knownOnTop;
    bool m_unpublished = false;
    int m_raises = 0;
};
