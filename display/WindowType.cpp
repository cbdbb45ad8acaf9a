// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowType.hpp"

#include "NativeWindow.hpp"

#include <QWidget>
#include <QWindow>

void SetWindowTypeInPlace(QWidget& window, Qt::WindowType type) {
    // Only the bits under Qt::WindowType_Mask are replaced, so every other flag survives; for
    // example a frameless Qt::Tool window switched to Qt::Window stays frameless.
    const Qt::WindowFlags wanted = (window.windowFlags() & ~Qt::WindowType_Mask) | type;
    // Unchanged flags return early, so repeated calls do not push the same flags to the native
    // window again.
    if (wanted == window.windowFlags())
        return;
    // overrideWindowFlags records the flags on the widget without re-creating its native window,
    // and setFlags then hands them to the existing QWindow.
    window.overrideWindowFlags(wanted);
    if (QWindow* handle = window.windowHandle())
        handle->setFlags(wanted);
}

void UseToolBarType(QWidget& window) {
    SetWindowTypeInPlace(window, Qt::Tool);
    if (QWindow* handle = window.windowHandle())
        SetNativeWindowType(*handle, "_NET_WM_WINDOW_TYPE_TOOLBAR");
}

void UseNormalType(QWidget& window) {
    SetWindowTypeInPlace(window, Qt::Window);
    if (QWindow* handle = window.windowHandle())
        SetNativeWindowType(*handle, "_NET_WM_WINDOW_TYPE_NORMAL");
}
