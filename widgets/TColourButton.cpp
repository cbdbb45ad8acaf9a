// SPDX-License-Identifier: GPL-3.0-or-later

#include "TColourButton.hpp"

#include "ColourConversion.hpp"
#include "IDialogs.hpp"
#include "TColourPalette.hpp"

#include <QPainter>
#include <QPixmap>

TColourButton::TColourButton(const QString& caption, IDialogs& dialogs, QWidget* parent)
    : QPushButton(caption, parent)
    , m_dialogs(dialogs)
    , m_palette(new TColourPalette(this)) {
    // Paints the swatch for the starting colour 0. SetColour returns early when the colour is
    // unchanged, so without this call a button that keeps colour 0 would never show a swatch.
    UpdateSwatch();
    connect(this, &QPushButton::clicked, this, &TColourButton::DropDown);
    // A pick updates the swatch first, then emits ClosedUp before Chosen, so listeners resume
    // whatever they suspended before they see the new colour.
    connect(m_palette, &TColourPalette::Picked, this, [this](quorvane::Colour colour) {
        SetColour(colour);
        emit ClosedUp();
        emit Chosen(colour);
    });
    connect(m_palette, &TColourPalette::Dismissed, this, &TColourButton::ClosedUp);
    connect(m_palette, &TColourPalette::MoreColoursRequested, this,
            &TColourButton::ChooseMoreColours);
}

void TColourButton::SetColour(quorvane::Colour colour) {
    if (colour == m_colour)
        return;
    m_colour = colour;
    UpdateSwatch();
}

void TColourButton::DropDown() {
    emit DroppedDown();
    // The palette's top-left corner goes to the button's bottom-left corner, in screen
    // coordinates.
    m_palette->Popup(mapToGlobal(QPoint(0, height())));
}

void TColourButton::ChooseMoreColours() {
    // By now the palette has already hidden itself without raising Dismissed, so ClosedUp waits
    // until this modal dialog returns.
    const auto chosen = m_dialogs.ChooseColour(window(), ToQColor(m_colour));
    if (chosen)
        SetColour(FromQColor(*chosen));
    // Both signals are emitted whether or not the dialog was confirmed; on cancel Chosen carries
    // the colour unchanged.
    emit ClosedUp();
    emit Chosen(m_colour);
}

void TColourButton::UpdateSwatch() {
    QPixmap pixmap(24, 12);
    pixmap.fill(ToQColor(m_colour));
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    // Using width and height minus one keeps the gray 1-pixel outline inside the 24x12 pixmap.
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    painter.end();
    setIcon(QIcon(pixmap));
    setIconSize(pixmap.size());
}
