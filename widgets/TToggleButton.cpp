// SPDX-License-Identifier: GPL-3.0-or-later

#include "TToggleButton.hpp"

TToggleButton::TToggleButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
    setCheckable(true);
    // ClickFocus keeps the button out of the Tab chain, while a click still focuses it.
    setFocusPolicy(Qt::ClickFocus);
}
