// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QScreen;

// Which screen the display window goes to: found by the name the windowing system gives it
// ("HDMI-1"), so that the choice survives a restart and a screen plugged in later.
namespace quorvane {

// The menu's text for a screen: its name and size, "HDMI-1 1920 × 1080".
QString ScreenCaption(const QString& name, const QSize& size);

// The connected screen of that name, or null (also for an empty name).
QScreen* ScreenNamed(const QString& name);

// Outer bounds of `size` centred on `area`, shrunk to it where larger, so the whole window shows.
QRect CentredOn(const QRect& area, const QSize& size);

} // namespace quorvane
