// SPDX-License-Identifier: GPL-3.0-or-later

#include "TDisplayLabel.hpp"

#include "FittedFont.hpp"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

TDisplayLabel::TDisplayLabel(const QString& caption, QWidget* parent)
    : QLabel(parent) {
    // Messages are shown as typed: no markup, no mnemonics.
    setTextFormat(Qt::PlainText);
    setText(caption);
    // Every pixel of the label is painted, keyed or not, so nothing beneath needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_setFont = font();
    m_fitText = caption;
}

void TDisplayLabel::SetCaption(const QString& caption) {
    const QString shown = text();
    if (shown == caption)
        return;
    // Blanked or flashing digits keep the size of the time they hide.
    if (!caption.isEmpty() || m_fit != TFit::OneLine)
        m_fitText = caption;
    const QFont before = font();
    UpdateFit();
    // A new size repaints the whole label anyway.
    const QRect changed = font() == before ? ChangedArea(shown, caption) : rect();
    // QLabel repaints all of itself for a new text; where less changed, that repaint is held
    // back and the changed part asked for instead. A label whose window holds its updates back
    // is left to that.
    if (changed == rect() || !updatesEnabled()) {
        setText(caption);
        return;
    }
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setText(caption);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    update(changed);
}

QRect TDisplayLabel::ChangedArea(const QString& from, const QString& to) const {
    const QRect all = rect();
    // Characters keep their places only on one line of plain left-to-right text of the same
    // length and width.
    const auto simple = [](const QString& s) {
        return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x100; });
    };
    if (wordWrap() || !(alignment() & Qt::AlignHCenter) || from.isEmpty() ||
        from.size() != to.size() || !simple(from) || !simple(to))
        return all;
    const QFontMetricsF metrics(font());
    const qreal width = metrics.horizontalAdvance(from);
    if (std::abs(width - metrics.horizontalAdvance(to)) > 0.01)
        return all;
    qsizetype first = 0;
    while (from[first] == to[first])
        ++first;
    qsizetype last = from.size() - 1;
    while (from[last] == to[last])
        --last;
    // Where the changed characters and their ink lie on the line, in either caption.
    qreal left = width;
    qreal right = 0;
    for (const QString* s : {&from, &to}) {
        left = std::min(left, metrics.horizontalAdvance(s->left(first)));
        right = std::max(right, metrics.horizontalAdvance(s->left(last + 1)));
        for (qsizetype i = first; i <= last; ++i) {
            const qreal pen = metrics.horizontalAdvance(s->left(i));
            const QRectF ink = metrics.boundingRect(s->at(i));
            left = std::min(left, pen + ink.left());
            right = std::max(right, pen + ink.right());
        }
    }
    // The line is centred as the painter centres it; the margin covers its rounding, kerning
    // and the edge pixels of anti-aliased glyphs.
    const qreal start = all.left() + (all.width() - width) / 2;
    constexpr int kMargin = 4;
    const int x0 = static_cast<int>(std::floor(start + left)) - kMargin;
    const int x1 = static_cast<int>(std::ceil(start + right)) + kMargin;
    return QRect(x0, all.top(), x1 - x0, all.height()) & all;
}

int TDisplayLabel::LineHeight() const {
    if (m_lineHeight < 0)
        m_lineHeight = QFontMetrics(font()).height();
    return m_lineHeight;
}

void TDisplayLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        m_lineHeight = -1;
    QLabel::changeEvent(event);
}

void TDisplayLabel::SetTextColour(const QColor& colour) {
    if (m_textColour == colour)
        return;
    m_textColour = colour;
    update();
}

void TDisplayLabel::SetBackColour(const QColor& colour) {
    if (m_backColour == colour)
        return;
    m_backColour = colour;
    update();
}

void TDisplayLabel::SetColourKey(const std::optional<QColor>& key) {
    if (m_colourKey == key)
        return;
    m_colourKey = key;
    update();
}

void TDisplayLabel::SetTextAlignment(Qt::Alignment wanted) {
    if (alignment() != wanted)
        setAlignment(wanted);
}

void TDisplayLabel::SetFontFamily(const QString& family) {
    if (m_setFont.family() == family)
        return;
    QFont f = m_setFont;
    f.setFamily(family);
    SetBaseFont(f);
}

void TDisplayLabel::SetFontPointSize(int points) {
    if (m_setFont.pointSize() == points)
        return;
    QFont f = m_setFont;
    f.setPointSize(points);
    SetBaseFont(f);
}

void TDisplayLabel::SetBaseFont(const QFont& font) {
    m_setFont = font;
    if (m_fit == TFit::None)
        ApplyFont(font);
    else
        UpdateFit();
}

void TDisplayLabel::SetFit(TFit fit) {
    if (m_fit == fit)
        return;
    m_fit = fit;
    if (fit == TFit::None) {
        m_fitKey = {};
        ApplyFont(m_setFont);
        return;
    }
    if (!text().isEmpty())
        m_fitText = text();
    UpdateFit();
}

void TDisplayLabel::UpdateFit() {
    if (m_fit == TFit::None)
        return;
    TFitKey key{m_fit, size(), m_setFont,
                m_fit == TFit::OneLine ? quorvane::WidestDigitPattern(m_fitText, m_setFont)
                                       : m_fitText};
    if (key == m_fitKey)
        return;
    int pixels = 0;
    if (m_fit == TFit::OneLine) {
        pixels = quorvane::FittedTimePixelSize(m_setFont, key.Text, key.Area);
    } else {
        // The set size in pixels is the most a message is drawn at.
        const int setPixels = QFontInfo(m_setFont).pixelSize();
        pixels = quorvane::FittedMessagePixelSize(m_setFont, key.Text, key.Area, setPixels);
    }
    m_fitKey = std::move(key);
    // Nothing to fit yet: the font stays as it is.
    if (pixels > 0)
        ApplyFont(quorvane::FontAtPixelSize(m_setFont, pixels));
}

void TDisplayLabel::ApplyFont(const QFont& wanted) {
    if (font() != wanted)
        setFont(wanted);
}

void TDisplayLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    UpdateFit();
}

int TDisplayLabel::DrawFlags() const {
    return static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine);
}

void KeyOutColour(QImage& image, const QColor& key) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb match = key.rgb(); // opaque, so premultiplied and plain agree
    // The bounds are read once: the loop runs over every pixel of a label at each repaint.
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            if (line[x] == match)
                line[x] = 0;
    }
}

void TDisplayLabel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = rect();
    const QString caption = text();
    const int flags = DrawFlags();
    if (!m_colourKey) {
        painter.fillRect(event->rect(), m_backColour);
        if (!caption.isEmpty()) {
            painter.setPen(m_textColour);
            painter.drawText(area, flags, caption);
        }
        return;
    }

    // Keyed: paint as usual into an image, then take the key colour out of it. Only the text's
    // box needs the pixel pass when the background is the key, as it is on the display window.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const bool backKeyed = m_backColour.rgb() == m_colourKey->rgb();
    QRect work = event->rect();
    if (backKeyed) {
        painter.fillRect(event->rect(), Qt::transparent);
        if (caption.isEmpty())
            return;
        // Glyphs may reach a little beyond their advance box.
        const int margin = painter.fontMetrics().height() / 8 + 2;
        work &=
            painter.boundingRect(area, flags, caption).adjusted(-margin, -margin, margin, margin);
        work &= area;
        if (work.isEmpty())
            return;
    }
    const qreal ratio = devicePixelRatioF();
    QImage image(work.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(m_backColour);
    {
        QPainter imagePainter(&image);
        imagePainter.translate(-work.topLeft());
        imagePainter.setFont(font());
        imagePainter.setPen(m_textColour);
        imagePainter.drawText(area, flags, caption);
    }
    KeyOutColour(image, *m_colourKey);
    painter.drawImage(work.topLeft(), image);
}
