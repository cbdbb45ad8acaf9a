// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QLabel>
#include <optional>

// One of the display window's two labels: plain text in a colour over an opaque background,
// centred horizontally, clipped at the label's edges unless it is fitted to them. It paints itself
// so that, while the window's colour key is on, its pixels of exactly the key colour come out
// fully transparent, as a colour-keyed window shows them. Every setter leaves the label alone
// when the value is the one it has, since the engine re-applies its state at every tick. A new
// caption repaints only the characters that changed where the others keep their places: the
// digits of a clock fill a maximised window, and one of them changes in a second.
class TDisplayLabel : public QLabel {
    Q_OBJECT
public:
    // How the text's size follows the label's: not at all (the font as set), as one line drawn
    // as large as its pattern of widest digits allows, or wrapped and shrunk below the set size
    // until every line shows whole.
    enum class TFit { None, OneLine, Wrapped };

    TDisplayLabel(const QString& caption, QWidget* parent);

    void SetCaption(const QString& caption);
    QColor TextColour() const { return m_textColour; }
    void SetTextColour(const QColor& colour);
    QColor BackColour() const { return m_backColour; }
    void SetBackColour(const QColor& colour);
    const std::optional<QColor>& ColourKey() const { return m_colourKey; }
    void SetColourKey(const std::optional<QColor>& key);
    void SetTextAlignment(Qt::Alignment alignment);
    void SetFontFamily(const QString& family);
    void SetFontPointSize(int points);
    // The height of a line of the label's font, kept until the font changes.
    int LineHeight() const;
    // The font as set, whatever fitting makes of it; font() is the one the text is drawn in.
    const QFont& SetFont() const { return m_setFont; }
    void SetBaseFont(const QFont& font);
    TFit Fit() const { return m_fit; }
    void SetFit(TFit fit);
    // Fits the text again if the label's size, the font's family or the fitted text changed
    // since the last fit. The layout calls it after moving the label, which may be hidden.
    void UpdateFit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int DrawFlags() const;
    void ApplyFont(const QFont& font);
    // The part of the label that differs between the two captions, or the whole label where
    // the characters do not keep their places.
    QRect ChangedArea(const QString& from, const QString& to) const;

    QColor m_textColour = Qt::black;
    QColor m_backColour = Qt::black;
    std::optional<QColor> m_colourKey;
    mutable int m_lineHeight = -1;

    QFont m_setFont;
    TFit m_fit = TFit::None;
    // What the last fit was made for; a fit is only made again when one of these changes.
    struct TFitKey {
        TFit Fit = TFit::None;
        QSize Area;
        QFont Font;
        QString Text;
        bool operator==(const TFitKey&) const = default;
    };
    TFitKey m_fitKey;
    // The time keeps its size while its digits are blanked or flash: the last text shown.
    QString m_fitText;
};

// Makes every pixel of exactly the key colour (and opaque) fully transparent.
void KeyOutColour(QImage& image, const QColor& key);
