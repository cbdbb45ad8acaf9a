// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <Qt>

class QWidget;

// Changes a top-level window's type in place: a native window keeps existing (the manager
// restyles it), and one not created yet is created with the type.
void SetWindowTypeInPlace(QWidget& window, Qt::WindowType type);

// A tool bar gets no minimise or maximise button from a window manager that honours the type.
// Qt names the type of a tool window anew with each change of its flags, so this comes after
// them.
void UseToolBarType(QWidget& window);

// Window managers grant full screen to ordinary windows, not to tool windows or tool bars.
void UseNormalType(QWidget& window);
