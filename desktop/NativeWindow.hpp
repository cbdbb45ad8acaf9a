// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMargins>
#include <QRect>
#include <cstdint>
#include <optional>

class QWindow;

// What only the X server knows about a window or the keyboard. Every function answers nothing
// (or false) on another platform, such as Wayland or the offscreen one. UI thread only.

// The frame's margins as the window manager last stated them (_NET_FRAME_EXTENTS), or nothing
// where it has stated none.
std::optional<QMargins> NativeFrameExtents(const QWindow& window);

// Takes the window manager's statement of the frame off a window it no longer shows. A manager
// may leave the last one on a hidden window, and that frame, of a border since changed, would be
// read as the frame of the window shown again until the manager frames it anew.
void NativeForgetFrameExtents(const QWindow& window);

// Where the X server has the window's client area now, in screen coordinates; Qt's own idea of
// it can lag behind what the window manager did.
std::optional<QRect> NativeClientGeometry(const QWindow& window);

// Asks the window manager for these outer bounds (the frame at `outer`, the client area of
// `clientSize`), stating the position as the window's gravity wants it: the frame's corner for
// north-west gravity, the client area's for static gravity. Returns false where it cannot.
bool NativeConfigure(const QWindow& window, const QRect& outer, const QMargins& frame,
                     const QSize& clientSize);

// Names the window's type for the window manager (_NET_WM_WINDOW_TYPE), such as
// "_NET_WM_WINDOW_TYPE_TOOLBAR"; most window managers read it when the window is mapped.
void SetNativeWindowType(QWindow& window, const char* type);

// Whether the key with this native key code is held down at this moment (the server's own key
// state, which auto-repeat does not change).
bool NativeKeyIsDown(std::uint32_t nativeScanCode);
