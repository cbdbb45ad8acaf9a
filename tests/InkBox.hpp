// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where a colour was drawn in a grabbed image: how the pixel tests find the digits' box.

#include <QColor>
#include <QImage>
#include <QRect>

namespace quorvane::testing {

// The smallest rectangle holding every pixel of `colour`; empty when there is none.
inline QRect InkBox(const QImage& image, const QColor& colour) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace quorvane::testing
