// SPDX-License-Identifier: GPL-3.0-or-later

#include "ScreenChoice.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace quorvane {

QString ScreenCaption(const QString& name, const QSize& size) {
    return QStringLiteral("%1 %2 \u00D7 %3").arg(name).arg(size.width()).arg(size.height());
}

QScreen* ScreenNamed(const QString& name) {
    if (name.isEmpty())
        return nullptr;
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

QRect CentredOn(const QRect& area, const QSize& size) {
    const int width = std::min(size.width(), area.width());
    const int height = std::min(size.height(), area.height());
    // Halves drop the remainder: an odd spare pixel goes to the right and the bottom.
    return {area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2,
            width, height};
}

} // namespace quorvane
