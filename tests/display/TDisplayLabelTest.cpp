// SPDX-License-Identifier: GPL-3.0-or-later

#include "TDisplayLabel.hpp"
#include "Eventually.hpp"

#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using quorvane::testing::Eventually;

namespace {

// Collects the areas a widget is asked to repaint.
struct PaintWatch : QObject {
    QRegion painted;
    // Collects every paint region and returns false, so the label still paints.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

// A new caption repaints only what changed where the characters keep their places, and what is
// on the screen afterwards is what a label painted afresh with that caption shows.
TEST(TDisplayLabel, ANewCaptionRepaintsWhatChangedAndShowsTheSameAsAFreshLabel) {
    struct {
        const char* name;
        const char* from;
        const char* to;
        // Whether the repaint may stay within the changed characters; otherwise it must cover the
        // whole label.
        bool partial;
    } cases[] = {
        {"the last digit of a clock", "12:34:56", "12:34:57", true},
        {"a minute rolling over", "12:34:59", "12:35:00", true},
        {"a wider text", "9:59:59", "10:00:00", false},
        {"the same length in wider letters", "11:11", "WW:WW", false},
        {"an emptied label", "12:34:56", "", false},
        {"a label shown again", "", "12:34:56", false},
    };
    QWidget window;
    window.resize(900, 220);
    TDisplayLabel label(QString(), &window);
    label.setGeometry(window.rect());
    QFont font(QStringLiteral("Arial"), 72);
    font.setBold(true);
    label.setFont(font);
    label.SetTextColour(QColor(0, 128, 0));
    label.SetBackColour(Qt::black);
    label.SetTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    PaintWatch watch;
    label.installEventFilter(&watch);

    for (const auto& c : cases) {
        // The wait for a paint is skipped when the label already shows c.from, since setting the
        // same caption is not expected to paint.
        const bool repaint = label.text() != QLatin1String(c.from);
        // Cleared before each caption, so the region holds only that caption's repaint.
        watch.painted = QRegion();
        label.SetCaption(QLatin1String(c.from));
        if (repaint) {
            ASSERT_TRUE(Eventually([&] { return !watch.painted.isEmpty(); })) << c.name;
        }
        watch.painted = QRegion();
        label.SetCaption(QLatin1String(c.to));
        ASSERT_TRUE(Eventually([&] { return !watch.painted.isEmpty(); })) << c.name;
        const QRect painted = watch.painted.boundingRect();
        // Narrower than half the label means only the changed characters were repainted.
        if (c.partial)
            EXPECT_LT(painted.width(), label.width() / 2) << c.name;
        else
            EXPECT_EQ(painted, label.rect()) << c.name;

        // The screen's pixels after the update are compared with a fresh full render from grab().
        // Both are converted to RGB32, so pixel format plays no part.
        const QImage shown = window.screen()
                                 ->grabWindow(window.winId())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        const QImage fresh = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(shown == fresh) << c.name;
    }
}

} // namespace
