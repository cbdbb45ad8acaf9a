// SPDX-License-Identifier: GPL-3.0-or-later

#include "UnaskedStateGuard.hpp"

#include "NativeWindow.hpp"
#include "ScreenPlacement.hpp"
#include "WindowPlacement.hpp"

#include <QTimer>
#include <QWidget>
#include <QWindow>

TUnaskedStateGuard::TUnaskedStateGuard(QWidget& window, TWindowPlacement& placement,
                                       const TScreenPlacement& screens)
    : m_window(window)
    , m_placement(placement)
    , m_screens(screens) {}

// Where a window manager honours the window's type, a tool bar gets no minimise or maximise
// button and cannot be minimised or maximised by it: the display window must not vanish behind
// a stray click on the speaker's screen. Qt names the type of a tool window anew with every
// change of its flags, and the window manager reads it when the window is mapped, which follows
// the show event.
void TUnaskedStateGuard::Shown() {
    // Full screen wants an ordinary window, which it has made of this one.
    if ((m_window.windowFlags() & Qt::WindowType_Mask) != Qt::Tool)
        return;
    if (QWindow* handle = m_window.windowHandle())
        SetNativeWindowType(*handle, "_NET_WM_WINDOW_TYPE_TOOLBAR");
}

void TUnaskedStateGuard::StateChanged() {
    QTimer::singleShot(0, this, &TUnaskedStateGuard::UndoUnaskedState);
}

// A minimised display window has no taskbar entry to come back from, and a maximised one has
// lost the bounds the operator chose, so either is undone at once. Full screen is undone only
// where the program did not ask for it.
void TUnaskedStateGuard::UndoUnaskedState() {
    const Qt::WindowStates state = m_window.windowState();
    if (!m_window.isVisible())
        return;
    if (m_screens.InFullScreen()) {
        if (state & (Qt::WindowMinimized | Qt::WindowMaximized))
            m_window.setWindowState(state & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        return;
    }
    if (!(state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    // Leaving the minimised state maps the window again.
    m_window.setWindowState(Qt::WindowNoState);
    m_placement.Reapply();
}
