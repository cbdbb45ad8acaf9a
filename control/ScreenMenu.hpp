// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ControlModel.hpp"

class QAction;
class QMenu;
class TBinder;

// The View menu's items for the display window's screen: the submenu "Display Screen", which
// lists "As Placed" and every connected screen by name and size, the chosen one checked (a chosen
// screen that is not connected is listed too, so the choice stays in sight), and the check item
// "Full Screen" with F11. The submenu is filled each time it opens, so it shows the screens
// connected at that moment. Returns the "Full Screen" item, whose key belongs to the program.
QAction* AddScreenItems(QMenu& view, const TBinder& binder, quorvane::TTextEdit& displayScreen,
                        quorvane::TCheck& fullScreen);
