// SPDX-License-Identifier: GPL-3.0-or-later

#include "ShapeMask.hpp"

#include <QImage>
#include <QRegion>
#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>

namespace {

constexpr QRgb kKey = 0xFF000080; // navy
constexpr QRgb kDigit = 0xFFFFFF00;

// A frame drawn as text: '.' the key colour, anything else a digit's pixel.
QImage Frame(std::initializer_list<const char*> rows) {
    // The width comes from the first row, so every row must be at least that long.
    const int width = static_cast<int>(std::strlen(*rows.begin()));
    QImage image(width, static_cast<int>(rows.size()), QImage::Format_RGB32);
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, row[x] == '.' ? kKey : kDigit);
        ++y;
    }
    return image;
}

QRegion Cover(const std::vector<QRect>& rectangles) {
    QRegion region;
    for (const QRect& r : rectangles)
        region += r;
    return region;
}

// The expected region, built one pixel at a time; only the RGB bits are compared with the key, and
// alpha is ignored.
QRegion Pixels(const QImage& frame) {
    QRegion region;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if ((frame.pixel(x, y) & 0xFFFFFF) != (kKey & 0xFFFFFF))
                region += QRect(x, y, 1, 1);
    return region;
}

} // namespace

TEST(OpaqueRectangles, CoverExactlyThePixelsThatAreNotTheKey) {
    // Each case gives the expected rectangle count. In the widening run, 2 can only be the lone
    // pixel of the first row plus the 3 × 2 block below it.
    struct {
        const char* name;
        QImage frame;
        std::size_t rectangles;
    } cases[] = {
        {"all key: the window is cut away whole", Frame({"....", "....", "...."}), 0},
        {"no key at all: one rectangle", Frame({"####", "####", "####"}), 1},
        {"a bar down the middle grows as one", Frame({".##.", ".##.", ".##."}), 1},
        {"two bars side by side", Frame({"#..#", "#..#", "#..#"}), 2},
        {"an L: the foot is a rectangle of its own", Frame({"#...", "#...", "####"}), 2},
        {"a ring: a hole in the middle", Frame({"####", "#..#", "####"}), 4},
        {"a run that shifts starts anew", Frame({"##..", ".##.", "..##"}), 3},
        {"a run that widens starts anew", Frame({".#..", "###.", "###."}), 2},
        {"edges of the frame", Frame({"#..#", "....", "#..#"}), 4},
        {"one pixel wide", Frame({"#", ".", "#"}), 2},
    };
    for (const auto& c : cases) {
        const std::vector<QRect> rectangles = OpaqueRectangles(c.frame, kKey);
        // The symmetric difference is empty only when the rectangles cover exactly the non-key
        // pixels.
        EXPECT_TRUE((Cover(rectangles) ^ Pixels(c.frame)).isEmpty()) << c.name;
        EXPECT_EQ(rectangles.size(), c.rectangles) << c.name;
        int area = 0;
        for (const QRect& r : rectangles)
            area += r.width() * r.height();
        int pixels = 0;
        // A QRegion's rectangles never overlap, so this sum is the pixel count.
        for (const QRect& r : Pixels(c.frame))
            pixels += r.width() * r.height();
        // Since the union already matches, an equal total area means no pixel lies in two
        // rectangles.
        EXPECT_EQ(area, pixels) << c.name << ": no pixel covered twice";
    }
}

TEST(OpaqueRectangles, OnlyTheColourCountsNotTheAlphaNorTheFormat) {
    QImage frame(3, 1, QImage::Format_ARGB32);
    frame.setPixel(0, 0, kKey & 0x00FFFFFF); // the key with no alpha
    // This differs from the key only in the lowest blue bit, so it must stay opaque.
    frame.setPixel(1, 0, 0xFF000081);        // one step off the key
    frame.setPixel(2, 0, kKey);
    EXPECT_EQ(OpaqueRectangles(frame, kKey), std::vector<QRect>{QRect(1, 0, 1, 1)});
    // A three-byte format with no alpha channel must give the same single rectangle.
    const QImage packed = frame.convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(OpaqueRectangles(packed, kKey), std::vector<QRect>{QRect(1, 0, 1, 1)});
}
