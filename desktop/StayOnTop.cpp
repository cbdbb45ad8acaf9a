// SPDX-License-Identifier: GPL-3.0-or-later

#include "StayOnTop.hpp"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if defined(QUORVANE_HAVE_XCB) && QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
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
class TStackingKeeper::Watch : public QAbstractNativeEventFilter {
public:
    explicit Watch(xcb_connection_t* connection)
        : m_connection(connection) {
        static const char name[] = "_NET_CLIENT_LIST_STACKING";
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr)) {
            m_atom = reply->atom;
            std::free(reply);
        }
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~Watch() override {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == m_atom)
            Changed = true;
        return false;
    }

    // The stacking list of the screen that holds `window`, the lowest first; empty where the
    // window manager publishes none.
    std::vector<xcb_window_t> Stacking(xcb_window_t window) const {
        std::vector<xcb_window_t> found;
        if (m_atom == XCB_NONE)
            return found;
        for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); roots.rem;
             xcb_screen_next(&roots)) {
            const xcb_get_property_cookie_t cookie = xcb_get_property(
                m_connection, 0, roots.data->root, m_atom, XCB_ATOM_WINDOW, 0, 1u << 16);
            xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
            if (!reply)
                continue;
            const auto* begin = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            const auto* end = begin + xcb_get_property_value_length(reply) / 4;
            const bool holds = std::find(begin, end, window) != end;
            if (holds)
                found.assign(begin, end);
            std::free(reply);
            if (holds)
                break;
        }
        return found;
    }

    // Set when the window manager changed the list since it was last read.
    bool Changed = true;

private:
    xcb_connection_t* m_connection;
    xcb_atom_t m_atom = XCB_NONE;
};

TStackingKeeper::TStackingKeeper() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->connection())
        m_watch = std::make_unique<Watch>(x11->connection());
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
    const std::vector<xcb_window_t> stacking =
        m_watch->Stacking(static_cast<xcb_window_t>(windows.back()->internalWinId()));
    m_unpublished = stacking.empty();
    if (stacking.size() < windows.size())
        return false;
    auto top = stacking.end() - static_cast<std::ptrdiff_t>(windows.size());
    for (QWidget* window : windows)
        if (*top++ != static_cast<xcb_window_t>(window->internalWinId()))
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
