// SPDX-License-Identifier: GPL-3.0-or-later

#include "TVrPercentPie.hpp"
#include "Eventually.hpp"

#include <QEvent>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using quorvane::testing::Eventually;

namespace {

// Exact halves round to the even neighbour, for example 2.5 to 2 and 3.5 to 4, and negatives
// mirror this. Anything off a half rounds to the nearest integer, as 2.5001 to 3 shows.
TEST(NearestEven, HalvesGoToTheEvenNeighbour) {
    const struct {
        double x;
        double expected;
    } cases[] = {{0.5, 0.0},   {1.5, 2.0},    {2.5, 2.0},    {3.5, 4.0},    {-0.5, 0.0},
                 {-1.5, -2.0}, {2.4999, 2.0}, {2.5001, 3.0}, {599.0, 599.0}};
    for (const auto& c : cases)
        EXPECT_EQ(NearestEven(c.x), c.expected) << c.x;
}

// Each wedge's Percent is the cumulative boundary where it ends. The running sum is first rounded
// half to even and then divided by the total, and the resulting share is truncated. For {2, 1},
// 2/3 = 66.7% gives 66. For {2.5, 1.5}, 2.5 rounds to 2, and 2/4 gives 50. For {1, 599}, 1/600 is
// about 0.17%, which gives 0. A zero total leaves both boundaries at 0.
TEST(PieWedges, BoundariesInWholePercentsClockwiseFromTwelve) {
    const struct {
        const char* name;
        std::vector<double> values;
        int percent0, percent1;
        TPiePoint to0;
    } cases[] = {
        {"a quarter ends at 3 o'clock", {25, 75}, 25, 100, {74, 37}},
        {"half ends at 6 o'clock", {300, 300}, 50, 100, {37, 74}},
        {"three quarters end at 9 o'clock", {75, 25}, 75, 100, {0, 37}},
        {"a share is truncated, not rounded", {2, 1}, 66, 100, {6, 57}},
        {"the running sum rounds halves to even before the share", {2.5, 1.5}, 50, 100, {37, 74}},
        {"a half second rounds to nothing", {0.5, 1.5}, 0, 100, {37, 0}},
        {"less than one percent stays at 12 o'clock", {1, 599}, 0, 100, {37, 0}},
        {"a zero total gives no share", {0, 0}, 0, 0, {37, 0}},
    };
    // In a 75 by 75 box the start point at 12 o'clock is (37, 0), from 75/2 = 37 by integer
    // division. A quarter ends at (74, 37), which is twice the half width.
    for (const auto& c : cases) {
        const auto w = PieWedges(c.values, 75, 75);
        ASSERT_EQ(w.size(), 2u) << c.name;
        EXPECT_EQ(w[0].Percent, c.percent0) << c.name;
        EXPECT_EQ(w[1].Percent, c.percent1) << c.name;
        EXPECT_EQ(w[0].From, (TPiePoint{37, 0})) << c.name;
        EXPECT_EQ(w[0].To, c.to0) << c.name;
        EXPECT_EQ(w[1].From, c.to0) << c.name; // each wedge starts where the one before ended
    }
}

// A wedge is drawn when its value is nonzero, and it is whole when its end boundary meets its
// start. With {1, 599} the first wedge spans 0% and is whole; the second spans 0 to 100 and is
// whole too. With {600, 0} the zero wedge is not drawn.
TEST(PieWedges, ZeroDrawsNothingAndAMetBoundaryIsTheWholeEllipse) {
    auto w = PieWedges({1, 599}, 75, 75);
    EXPECT_TRUE(w[0].Drawn && w[0].Whole);
    EXPECT_TRUE(w[1].Drawn && w[1].Whole);
    w = PieWedges({600, 0}, 75, 75);
    EXPECT_TRUE(w[0].Drawn && w[0].Whole);
    EXPECT_FALSE(w[1].Drawn);
    w = PieWedges({25, 75}, 75, 75);
    EXPECT_FALSE(w[0].Whole);
    EXPECT_FALSE(w[1].Whole);
}

// The halves of 75 and 51 are 37 and 25. The 6 o'clock point is (37, 50), twice the half height,
// not 51.
TEST(PieWedges, HalvesOfAnOddBoxDropTheRemainder) {
    const auto w = PieWedges({1, 1}, 75, 51);
    EXPECT_EQ(w[0].From, (TPiePoint{37, 0}));
    EXPECT_EQ(w[0].To, (TPiePoint{37, 50}));
}

// A pie over a blue widget, as the display's pie lies over a label, so transparency outside the
// ellipse shows.
class PieOnBackground : public ::testing::Test {
protected:
    // A blue, self-filled sibling is created first, so it lies beneath the pie, and both cover the
    // same 75 by 75 area. This makes anything the pie leaves unpainted show as blue.
    PieOnBackground() {
        parent.resize(75, 75);
        auto* beneath = new QWidget(&parent);
        QPalette p = beneath->palette();
        p.setColor(QPalette::Window, kBlue);
        beneath->setPalette(p);
        beneath->setAutoFillBackground(true);
        beneath->setGeometry(0, 0, 75, 75);
        pie = new TVrPercentPie(&parent);
        pie->setGeometry(0, 0, 75, 75);
        pie->SetOutlineColor(kGreen);
        pie->AddSegment(kRed, 25);
        pie->AddSegment(Qt::black, 75);
    }
    // Grabs the parent again on every call, so each result reflects the latest change to the pie.
    QColor At(int x, int y) { return parent.grab().toImage().pixelColor(x, y); }

    // These are pure colours, so pixel comparisons can be exact without any tolerance.
    static inline const QColor kBlue{0, 0, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0};
    QWidget parent;
    TVrPercentPie* pie;
};

// One sample is taken in each quadrant. Only the 12 to 3 o'clock quadrant holds the red 25%; the
// other three lie inside the black 75%. Total is the sum of the segment values, 25 + 75.
TEST_F(PieOnBackground, SegmentsFillTheirSectorsAndTheCornersShowThrough) {
    const QImage image = parent.grab().toImage();
    EXPECT_EQ(image.pixelColor(56, 20), kRed); // 12 to 3 o'clock
    EXPECT_EQ(image.pixelColor(56, 56), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(20, 56), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(37, 0), kGreen); // the outline at the top
    EXPECT_EQ(image.pixelColor(2, 2), kBlue);   // outside the ellipse
    EXPECT_EQ(image.pixelColor(72, 72), kBlue);
    EXPECT_DOUBLE_EQ(pie->Total(), 100.0);
}

// When every value is zero, neither the segments nor the outline are painted, so the centre, the
// top and the left edge all show blue.
TEST_F(PieOnBackground, ZeroValuesDrawNothingNotEvenTheOutline) {
    pie->SetSegmentValue(0, 0);
    pie->SetSegmentValue(1, 0);
    const QImage image = parent.grab().toImage();
    for (const QPoint p : {QPoint(37, 37), QPoint(37, 0), QPoint(0, 37)})
        EXPECT_EQ(image.pixelColor(p), kBlue) << p.x() << "," << p.y();
}

// The 0% first wedge counts as whole, but the second wedge is also whole and is drawn after it. So
// black covers every quadrant, and the green outline is still drawn.
TEST_F(PieOnBackground, LessThanOnePercentShowsTheLastSegmentWholeWithTheOutline) {
    pie->SetSegmentValue(0, 1);
    pie->SetSegmentValue(1, 599);
    EXPECT_EQ(At(37, 37), QColor(Qt::black));
    EXPECT_EQ(At(56, 20), QColor(Qt::black));
    EXPECT_EQ(At(37, 0), kGreen);
}

// When the pie is not transparent, its palette's Window colour fills its whole rectangle,
// including the corners outside the ellipse.
TEST_F(PieOnBackground, OpaquePieFillsItsCorners) {
    QPalette p = pie->palette();
    p.setColor(QPalette::Window, Qt::white);
    pie->setPalette(p);
    pie->SetTransparent(false);
    EXPECT_EQ(At(2, 2), QColor(Qt::white));
}

// Pixels that the pie paints in the key colour become fully transparent (alpha 0), while other
// colours keep their own values.
TEST_F(PieOnBackground, KeyColouredPixelsArePunchedThroughToTransparent) {
    // The window is translucent, as the display window is while its colour key is on.
    parent.setAttribute(Qt::WA_TranslucentBackground);
    pie->SetColourKey(QColor(Qt::black));
    QImage image = parent.grab().toImage();
    EXPECT_EQ(image.pixelColor(56, 20), kRed);
    EXPECT_EQ(image.pixelColor(20, 56).alpha(), 0); // the black segment
    EXPECT_EQ(image.pixelColor(37, 0), kGreen);
    EXPECT_EQ(image.pixelColor(2, 2), kBlue); // outside the ellipse the background stays

    // Changing the key to blue makes the blue outline transparent and brings the black segment
    // back.
    pie->SetOutlineColor(kBlue);
    pie->SetColourKey(kBlue);
    image = parent.grab().toImage();
    EXPECT_EQ(image.pixelColor(37, 0).alpha(), 0); // a keyed outline goes too
    EXPECT_EQ(image.pixelColor(20, 56), QColor(Qt::black));
}

// Counts paint events on the watched object; returning false lets each event still be painted.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Setting values, colours, transparency and key to what the pie already has schedules no repaint.
// The short wait lets the first paints finish before counting starts, and processEvents in each
// round flushes any repaint that was queued.
TEST_F(PieOnBackground, SettingWhatItAlreadyHasRepaintsNothing) {
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QTest::qWait(20);
    PaintCounter counter;
    pie->installEventFilter(&counter);
    for (int i = 0; i < 10; ++i) {
        pie->SetSegmentValue(0, 25);
        pie->SetSegmentValue(1, 75);
        pie->SetSegmentColor(0, kRed);
        pie->SetSegmentColor(1, Qt::black);
        pie->SetOutlineColor(kGreen);
        pie->SetTransparent(true);
        pie->SetColourKey(std::nullopt);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(counter.paints, 0);

    // A real change does repaint. Eventually polls until the queued paint arrives. The total
    // becomes 30 + 75 = 105.
    pie->SetSegmentValue(0, 30);
    ASSERT_TRUE(Eventually([&] { return counter.paints > 0; }));
    EXPECT_DOUBLE_EQ(pie->Total(), 105.0);
    const int afterValue = counter.paints;
    pie->SetOutlineColor(kRed);
    ASSERT_TRUE(Eventually([&] { return counter.paints > afterValue; }));
}

} // namespace
