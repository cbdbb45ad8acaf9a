// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QRect>
#include <QRgb>
#include <vector>

class QImage;

// The parts of a rendered frame that are not of the key colour, as rectangles for a window's
// shape: each row's runs of other pixels, a run that continues exactly in the next row growing
// downwards rather than starting a rectangle of its own. Only red, green and blue are compared.
std::vector<QRect> OpaqueRectangles(const QImage& frame, QRgb key);
