// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFont>
#include <QSize>
#include <QString>

// The arithmetic of text drawn as large as its label allows: plain functions of a font, a text
// and an area, so that a test can check them as a table without a window.
namespace quorvane {

// What fitted digits leave free on each side of their label, in percent of its width and of its
// height, so that they never touch the window's edges.
constexpr int kFitMarginPercent = 3;

// The text the time is fitted to: every digit replaced by the widest digit of `font`. Texts that
// differ only in their digits give the same pattern, so the size holds while the time counts.
QString WidestDigitPattern(const QString& text, const QFont& font);

// The largest pixel size at which `pattern`, in the family, weight and style of `font` on one
// line, fits `area` less the margin on every side; at least 1. An empty pattern gives 0.
int FittedTimePixelSize(const QFont& font, const QString& pattern, const QSize& area);

// The largest pixel size, at most `setPixelSize`, at which `text` wrapped at word boundaries to
// the width of `area` fits it whole: every line in full, no word wider than the area; at least 1.
int FittedMessagePixelSize(const QFont& font, const QString& text, const QSize& area,
                           int setPixelSize);

// `font` at `pixelSize` pixels.
QFont FontAtPixelSize(const QFont& font, int pixelSize);

} // namespace quorvane
