// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLatin1String>

// Gives a new widget or action its object name, by which tests and screen readers find it.
template <class T> T* Named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}
