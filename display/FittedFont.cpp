// SPDX-License-Identifier: GPL-3.0-or-later

#include "FittedFont.hpp"

#include <QFontMetricsF>
#include <QRectF>
#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// Sizes are first estimated from the text measured at this size, then checked where they land.
constexpr int kReferencePixels = 100;
constexpr int kLargestPixels = 8192;

int FreeSpace(int length) {
    const int margin = (length * kFitMarginPercent + 99) / 100;
    return length - 2 * margin;
}

// The box one line of `text` takes: its advance or, where glyphs reach beyond it, their ink.
QSizeF LineBox(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    const QRectF ink = metrics.boundingRect(text);
    const qreal left = std::min<qreal>(0, ink.left());
    const qreal right = std::max(metrics.horizontalAdvance(text), ink.right());
    return {right - left, metrics.height()};
}

} // namespace

QFont FontAtPixelSize(const QFont& font, int pixelSize) {
    QFont sized = font;
    sized.setPixelSize(std::max(1, pixelSize));
    return sized;
}

QString WidestDigitPattern(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(FontAtPixelSize(font, kReferencePixels));
    QChar widest = QLatin1Char('0');
    qreal widestAdvance = metrics.horizontalAdvance(widest);
    for (char digit = '1'; digit <= '9'; ++digit) {
        const qreal advance = metrics.horizontalAdvance(QLatin1Char(digit));
        if (advance > widestAdvance) {
            widest = QLatin1Char(digit);
            widestAdvance = advance;
        }
    }
    QString pattern = text;
    for (QChar& c : pattern)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = widest;
    return pattern;
}

int FittedTimePixelSize(const QFont& font, const QString& pattern, const QSize& area) {
    if (pattern.isEmpty())
        return 0;
    const qreal width = FreeSpace(area.width());
    const qreal height = FreeSpace(area.height());
    const auto fits = [&](int pixels) {
        const QSizeF box = LineBox(FontAtPixelSize(font, pixels), pattern);
        return box.width() <= width && box.height() <= height;
    };
    if (width < 1 || height < 1)
        return 1;
    // Text grows almost in proportion to its size; hinting makes the rest, a step or two.
    const QSizeF reference = LineBox(FontAtPixelSize(font, kReferencePixels), pattern);
    const qreal scale = std::min(width / std::max<qreal>(reference.width(), 1),
                                 height / std::max<qreal>(reference.height(), 1));
    int size =
        std::clamp(static_cast<int>(std::floor(kReferencePixels * scale)), 1, kLargestPixels);
    while (size > 1 && !fits(size))
        --size;
    while (size < kLargestPixels && fits(size + 1))
        ++size;
    return size;
}

int FittedMessagePixelSize(const QFont& font, const QString& text, const QSize& area,
                           int setPixelSize) {
    const int largest = std::max(1, setPixelSize);
    if (text.isEmpty() || area.width() < 1 || area.height() < 1)
        return largest;
    const QRect bounds(QPoint(0, 0), area);
    const auto fits = [&](int pixels) {
        const QFontMetricsF metrics(FontAtPixelSize(font, pixels));
        const QRectF box = metrics.boundingRect(
            QRectF(bounds), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
        return box.width() <= area.width() && box.height() <= area.height();
    };
    if (fits(largest))
        return largest;
    // Wrapping makes the height step as words move between lines, so the size is searched for.
    int low = 1;
    int high = largest - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (fits(middle))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

} // namespace quorvane
