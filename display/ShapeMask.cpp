// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShapeMask.hpp"

#include <QImage>
#include <cstddef>

std::vector<QRect> OpaqueRectangles(const QImage& frame, QRgb key) {
    const QImage image = frame.format() == QImage::Format_RGB32 ||
                                 frame.format() == QImage::Format_ARGB32 ||
                                 frame.format() == QImage::Format_ARGB32_Premultiplied
                             ? frame
                             : frame.convertToFormat(QImage::Format_RGB32);
    const QRgb match = key & 0x00FFFFFFu;
    const int width = image.width();
    const int height = image.height();

    // A run [Left, Right) of the row above, and the rectangle it grows, by index into `done`.
    struct Open {
        int Left;
        int Right;
        std::size_t Rectangle;
    };
    std::vector<QRect> done;
    std::vector<Open> above;
    std::vector<Open> here;
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        here.clear();
        std::size_t a = 0;
        int x = 0;
        while (x < width) {
            while (x < width && (line[x] & 0x00FFFFFFu) == match)
                ++x;
            if (x == width)
                break;
            const int left = x;
            while (x < width && (line[x] & 0x00FFFFFFu) != match)
                ++x;
            // The runs of both rows are in order: skip those of the row above that end before.
            while (a < above.size() && above[a].Left < left)
                ++a;
            if (a < above.size() && above[a].Left == left && above[a].Right == x) {
                done[above[a].Rectangle].setBottom(y);
                here.push_back({left, x, above[a].Rectangle});
                ++a;
            } else {
                done.emplace_back(left, y, x - left, 1);
                here.push_back({left, x, done.size() - 1});
            }
        }
        above.swap(here);
    }
    return done;
}
