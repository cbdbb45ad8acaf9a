// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowPlacement.hpp"

#include <gtest/gtest.h>

// The snap distance is inclusive: 5 pixels snaps and 6 does not. A window past an edge snaps back
// too. Example: x = 1635 puts the right edge at 1915, 5 short of 1920, so x becomes 1640.
TEST(SnapToEdges, EdgesWithinFivePixelsMoveOntoTheScreenEdge) {
    const QRect area(0, 0, 1920, 1080);
    const QSize size(280, 400);
    struct {
        const char* name;
        QPoint at;
        QPoint snapped;
    } cases[] = {
        {"five pixels from the left edge", {5, 300}, {0, 300}},
        {"six pixels from the left edge stays", {6, 300}, {6, 300}},
        {"three pixels past the left edge", {-3, 300}, {0, 300}},
        {"four pixels from the top edge", {700, 4}, {700, 0}},
        {"right edge five pixels short", {1920 - 280 - 5, 300}, {1920 - 280, 300}},
        {"bottom edge two pixels over", {700, 1080 - 400 + 2}, {700, 1080 - 400}},
        {"a corner snaps both ways", {1920 - 280 + 3, -2}, {1920 - 280, 0}},
        {"far from every edge stays", {700, 300}, {700, 300}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnapToEdges(QRect(c.at, size), area, 5), c.snapped) << c.name;
}

// Edges are measured from the area's own position: x = 1923 is 3 pixels inside the left edge at
// 1920, so it snaps to 1920.
TEST(SnapToEdges, AnAreaNotAtTheOriginSnapsToItsOwnEdges) {
    const QRect second(1920, 0, 1280, 1024);
    EXPECT_EQ(SnapToEdges(QRect(QPoint(1923, 500), QSize(280, 400)), second, 5), QPoint(1920, 500));
}

// A window stays where it is while at least 100 by 100 pixels of it show on one screen. Otherwise
// it is centred on the primary screen: ((1920 - 500) / 2, (1080 - 200) / 2) = (710, 440). A side
// larger than the primary screen is cut down to it.
TEST(KeepOnScreens, AWindowOffEveryScreenComesUpOnThePrimaryOne) {
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1280, 1024);
    const std::vector<QRect> two{left, right};
    const std::vector<QRect> one{left};
    struct {
        const char* name;
        std::vector<QRect> screens;
        QRect outer;
        QRect placed;
    } cases[] = {
        {"wholly on the screen stays", one, {100, 80, 500, 200}, {100, 80, 500, 200}},
        {"on the second screen stays", two, {2400, 300, 500, 200}, {2400, 300, 500, 200}},
        {"100 x 100 pixels showing at the bottom right stays",
         one,
         {1820, 980, 500, 200},
         {1820, 980, 500, 200}},
        {"99 pixels showing across moves", one, {1821, 500, 500, 200}, {710, 440, 500, 200}},
        {"99 pixels showing down moves", one, {300, 981, 500, 200}, {710, 440, 500, 200}},
        {"left of the screen moves", one, {-450, 100, 500, 200}, {710, 440, 500, 200}},
        {"on a monitor unplugged since moves", one, {2400, 300, 500, 200}, {710, 440, 500, 200}},
        {"straddling two screens with enough on one stays",
         two,
         {1800, 100, 500, 200},
         {1800, 100, 500, 200}},
        {"larger than the primary screen shrinks to it",
         one,
         {-5000, 0, 2500, 1500},
         {0, 0, 1920, 1080}},
        {"wider only: the height stays", one, {4000, 4000, 3000, 300}, {0, 390, 1920, 300}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeepOnScreens(c.outer, c.screens, left), c.placed) << c.name;
}

// Centred on a primary screen at x = 1920: 1920 + (1280 - 280) / 2 = 2420 and (1024 - 400) / 2 =
// 312. With no screens and an empty primary screen, the bounds come back unchanged.
TEST(KeepOnScreens, APrimaryScreenNotAtTheOriginAndNoScreensAtAll) {
    const QRect primary(1920, 0, 1280, 1024);
    EXPECT_EQ(KeepOnScreens({-900, -900, 280, 400}, {QRect(0, 0, 1920, 1080), primary}, primary),
              QRect(2420, 312, 280, 400));
    EXPECT_EQ(KeepOnScreens({-900, -900, 280, 400}, {}, QRect()), QRect(-900, -900, 280, 400))
        << "without screens nothing is known";
}
