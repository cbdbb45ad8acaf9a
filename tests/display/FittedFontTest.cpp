// SPDX-License-Identifier: GPL-3.0-or-later

#include "FittedFont.hpp"

#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// A bold font of the named family at 36 points; the tests use it only as the base they hand to
// FittedTimePixelSize and FontAtPixelSize, which work in pixels.
QFont Bold(const char* family) {
    QFont font(QString::fromLatin1(family), 36);
    font.setBold(true);
    return font;
}

// The box the label's single line takes: advance or ink, whichever reaches further.
QSizeF LineBox(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    const QRectF ink = metrics.boundingRect(text);
    // Subtracting min(0, ink.left()) adds any ink that hangs left of the origin. An advance of 100
    // with ink from -3 to 102 gives 102 + 3 = 105. The height is the font's line height, not the
    // ink's.
    return {std::max(metrics.horizontalAdvance(text), ink.right()) - std::min<qreal>(0, ink.left()),
            metrics.height()};
}

bool FitsWithMargin(const QFont& font, const QString& text, const QSize& area) {
    const auto free = [](int length) {
        // The margin comes off both ends and is rounded up. With kFitMarginPercent at 5, a length
        // of 190 loses (950 + 99) / 100 = 10 at each end, leaving 170.
        return length - 2 * ((length * kFitMarginPercent + 99) / 100);
    };
    const QSizeF box = LineBox(font, text);
    return box.width() <= free(area.width()) && box.height() <= free(area.height());
}

struct TimeCase {
    const char* name;
    const char* family;
    const char* text;
    QSize area;
    bool widthBinds; // which side of the area the digits fill
};

// Largest means the returned size fits and one pixel more does not, both judged by this file's own
// margin rounding.
TEST(FittedTime, IsTheLargestSizeThatFitsWithTheMarginAndFillsTheBindingSide) {
    const TimeCase cases[] = {
        {"full width at 1920 x 1080 fills the width",
         "DejaVu Sans",
         "00:00:00",
         {1920, 1080},
         true},
        {"the upper half of a split window", "DejaVu Sans", "12:34:56", {1920, 540}, true},
        {"negative overtime is one character wider", "DejaVu Sans", "-01:02:03", {1280, 720}, true},
        {"a clock with AM in a proportional font",
         "Liberation Sans",
         "11:59:59 AM",
         {1024, 400},
         true},
        {"one digit in a wide window fills the height", "DejaVu Sans", "7", {1920, 1080}, false},
        {"a narrow, tall window", "Liberation Sans", "00:00", {300, 900}, true},
        {"the smallest window, 200 x 100 less a frame", "DejaVu Sans", "00:00:00", {190, 70}, true},
        {"a 4K screen", "Liberation Sans", "99:59:59", {3840, 2160}, true},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QFont font = Bold(c.family);
        // The size is fitted to the pattern, not to the text itself, so every check below measures
        // the same pattern.
        const QString pattern = WidestDigitPattern(QString::fromLatin1(c.text), font);
        const int size = FittedTimePixelSize(font, pattern, c.area);
        // This is fatal inside the loop: a size of 0 or 1 ends the whole test, because the size +
        // 1 check would prove nothing then.
        ASSERT_GT(size, 1);
        EXPECT_TRUE(FitsWithMargin(FontAtPixelSize(font, size), pattern, c.area));
        EXPECT_FALSE(FitsWithMargin(FontAtPixelSize(font, size + 1), pattern, c.area));
        // The side that stops the growth is filled but for the margin and one size step.
        const QSizeF box = LineBox(FontAtPixelSize(font, size), pattern);
        const double filled =
            c.widthBinds ? box.width() / c.area.width() : box.height() / c.area.height();
        const double free = 1.0 - 2 * kFitMarginPercent / 100.0;
        // One pixel step scales the line by about (size + 1) / size, so the binding side holds at
        // least free * size / (size + 1) of the area, with 0.01 slack for rounding. For free = 0.9
        // and size 99 that is 0.891 - 0.01 = 0.881.
        EXPECT_GT(filled, free * size / (size + 1) - 0.01) << size;
    }
}

TEST(FittedTime, DependsOnThePatternNotOnTheDigitsShown) {
    const QFont font = Bold("Liberation Sans");
    const QSize area(1600, 900);
    const auto sizeOf = [&](const char* text) {
        // Each text goes through WidestDigitPattern first, so texts that differ only in their
        // digits reduce to one pattern.
        return FittedTimePixelSize(font, WidestDigitPattern(QString::fromLatin1(text), font), area);
    };
    // Every time of one width gives one size, so the digits never jump from second to second.
    const int full = sizeOf("00:00:00");
    for (const char* text : {"11:11:11", "19:59:59", "01:47:38", "88:88:88"})
        EXPECT_EQ(sizeOf(text), full) << text;
    // More characters, smaller digits; fewer, larger.
    EXPECT_LT(sizeOf("-00:00:00"), full);
    EXPECT_GT(sizeOf("59:59"), full);
    // Nothing to fit: no size.
    EXPECT_EQ(FittedTimePixelSize(font, QString(), area), 0);
    // No room at all still gives a font.
    EXPECT_EQ(FittedTimePixelSize(font, QStringLiteral("00:00"), QSize(0, 0)), 1);
}

TEST(FittedTime, PatternUsesTheWidestDigitOfTheFont) {
    const QFont font = Bold("Liberation Sans");
    const QString pattern = WidestDigitPattern(QStringLiteral("-1:23 PM"), font);
    ASSERT_EQ(pattern.size(), 8);
    const QFontMetricsF metrics(FontAtPixelSize(font, 100));
    // The text had '1' here. The loop checks it was replaced by a digit at least as wide as each
    // of 0 to 9, measured at 100 pixels. The checks after it show that the minus, the colon and "
    // PM" are kept.
    const QChar widest = pattern.at(1);
    for (char digit = '0'; digit <= '9'; ++digit)
        EXPECT_GE(metrics.horizontalAdvance(widest), metrics.horizontalAdvance(QLatin1Char(digit)));
    EXPECT_EQ(pattern.at(2), QLatin1Char(':'));
    EXPECT_EQ(pattern.mid(5), QStringLiteral(" PM"));
    EXPECT_EQ(pattern.at(0), QLatin1Char('-'));
}

struct MessageCase {
    const char* name;
    const char* text;
    QSize area;
    // The size the operator set; the fitted size may equal it or be smaller, never larger.
    int setPixels;
    bool shrinks;
};

TEST(FittedMessage, ShrinksBelowTheSetSizeUntilEveryWrappedLineShowsWhole) {
    const MessageCase cases[] = {
        {"a short message keeps its set size", "Two minutes", {1920, 540}, 48, false},
        {"a long message shrinks to fit its half of the window",
         "Please wrap up now, the next speaker is waiting and the room must be cleared by ten",
         {800, 200},
         96,
         true},
        {"a word longer than the width shrinks until it fits on its line",
         "Supercalifragilisticexpialidocious",
         {400, 300},
         72,
         true},
        {"several lines in a small window",
         "one two three four five six seven eight nine ten",
         {190, 70},
         48,
         true},
    };
    const QFont font = Bold("DejaVu Sans");
    // The fit is judged with centred, top-aligned, word-wrapped flags. boundingRect breaks lines
    // only between words, so a single long word stays as wide as it is and only a smaller size can
    // fit it.
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromLatin1(c.text);
        const auto box = [&](int pixels) {
            return QFontMetricsF(FontAtPixelSize(font, pixels))
                .boundingRect(QRectF(QPointF(0, 0), c.area), flags, text);
        };
        const auto fits = [&](int pixels) {
            const QRectF b = box(pixels);
            return b.width() <= c.area.width() && b.height() <= c.area.height();
        };
        const int size = FittedMessagePixelSize(font, text, c.area, c.setPixels);
        EXPECT_TRUE(fits(size)) << size;
        EXPECT_LE(size, c.setPixels);
        EXPECT_EQ(size < c.setPixels, c.shrinks) << size;
        // Only a shrunk size must be the largest that fits. At the set size no growth is allowed,
        // so size + 1 may well fit.
        if (size < c.setPixels) {
            EXPECT_FALSE(fits(size + 1)) << size;
        }
    }
}

} // namespace
