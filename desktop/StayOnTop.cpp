// SPDX-License-Identifier: GPL-3.0-or-later

#include "StayOnTop.hpp"

#include <QWidget>
#include <QWindow>

#if defined(QUORVANE_HAVE_XCB) && QT_CONFIG(xcb)
#include "DesktopConnection.hpp"

#include <algorithm>
#define QUORVANE_STACKING_WATCH 1
#endif

bool SetWindowFlagInPlace(QWidget& window, Qt::WindowType flag, bool on) {
    const Qt::WindowFlags current = window.windowFlags();
    Qt::WindowFlags wanted = current;
    wanted.setFlag(flag, on);
    if (wanted == current)
        return false;
    QWindow* handle = window.windowHandle();
    if (handle && window.testAttribute(Qt::WA_WState_Created)) {
        // QWidget::setWindowFlags would re-parent the widget, which hides it.
        window.overrideWindowFlags(wanted);
        handle->setFlags(wanted);
    } else {
        // Taken as they are at creation: QWidget::setWindowFlags would add flags of its own
        // choosing (a system menu to a window with a close button).
        window.overrideWindowFlags(wanted);
    }
    return true;
}

bool ApplyStayOnTop(QWidget& window, bool onTop) {
    return SetWindowFlagInPlace(window, Qt::WindowStaysOnTopHint, onTop);
}

#ifdef QUORVANE_STACKING_WATCH

// Watches the window manager's stacking list on the root windows, whose property changes Qt
// already listens to, and reads the list on request.
class TStackingKeeper::Watch {
public:
    explicit Watch(TDesktopConnection& x)
        : m_x(x)
        , m_atom(x.Atom("_NET_CLIENT_LIST_STACKING")) {
        std::vector<TDesktopSubscription> subscriptions;
        for (const TNativeId root : x.Roots())
            subscriptions.push_back(
                x.Events().OnProperty(root, m_atom, [this] { Changed = true; }));
        m_subscription = TDesktopSubscription::All(std::move(subscriptions));
    }

    // The stacking list of the screen that holds `window`, the lowest first; empty where the
    // window manager publishes none.
    std::vector<TNativeId> Stacking(TNativeId window) const {
        constexpr TNativeId kWindowType = 33;
        if (m_atom == 0)
            return {};
        for (const TNativeId root : m_x.Roots()) {
            auto list = m_x.Property(root, m_atom, kWindowType, 1u << 16);
            if (list && std::find(list->begin(), list->end(), window) != list->end())
                return std::move(*list);
        }
        return {};
    }

    // Set when the window manager changed the list since it was last read.
    bool Changed = true;

private:
    TDesktopConnection& m_x;
    const TNativeId m_atom;
    TDesktopSubscription m_subscription;
};

TStackingKeeper::TStackingKeeper() {
    TDesktopConnection& x = TDesktopConnection::Application();
    if (x.Native())
        m_watch = std::make_unique<Watch>(x);
}

bool TStackingKeeper::OnTopInOrder(const std::vector<QWidget*>& windows) {
    if (!m_watch)
        return false;
    if (!m_watch->Changed) {
        if (windows == m_knownOnTop)
            return true;
        // Without a published order there is nothing to read until a window manager comes.
        if (m_unpublished)
            return false;
    }
    m_knownOnTop.clear();
    m_watch->Changed = false;
    const std::vector<TNativeId> stacking =
        m_watch->Stacking(static_cast<TNativeId>(windows.back()->internalWinId()));
    m_unpublished = stacking.empty();
    if (stacking.size() < windows.size())
        return false;
    auto top = stacking.end() - static_cast<std::ptrdiff_t>(windows.size());
    for (QWidget* window : windows)
        if (*top++ != static_cast<TNativeId>(window->internalWinId()))
            return false;
    m_knownOnTop = windows;
    return true;
}

#else

class TStackingKeeper::Watch {};

TStackingKeeper::TStackingKeeper() = default;

bool TStackingKeeper::OnTopInOrder(const std::vector<QWidget*>&) {
    return false;
}

#endif

TStackingKeeper::~TStackingKeeper() = default;

void TStackingKeeper::Raise(const std::vector<QWidget*>& windows) {
    if (windows.empty() || OnTopInOrder(windows))
        return;
    for (QWidget* window : windows) {
        window->raise();
        ++m_raises;
    }
}
