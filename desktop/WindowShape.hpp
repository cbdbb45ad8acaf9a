// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QRect>
#include <vector>

class QWindow;

// The X Shape extension on a top-level window: what of the window the X server shows, so that
// the desktop shows through where no compositing manager can blend it. Qt's own masks leave the
// native window unshaped under X11 without a compositor, so the bounding shape is set here on
// the window's native id. Nothing happens on another platform. UI thread only.

// Whether shapes can be set: an X11 display whose server has the Shape extension.
bool WindowShapesAvailable();

// Shows only `rectangles` (in the window's own pixels) of the window.
void SetWindowShape(QWindow& window, const std::vector<QRect>& rectangles);

// Shows the whole window again.
void ClearWindowShape(QWindow& window);

// Whether the window has a bounding shape of its own at the moment.
bool WindowIsShaped(QWindow& window);
