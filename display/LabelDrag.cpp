// SPDX-License-Identifier: GPL-3.0-or-later

#include "LabelDrag.hpp"

#include "ScreenPlacement.hpp"
#include "WindowPlacement.hpp"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

TLabelDrag::TLabelDrag(QWidget& window, TWindowPlacement& placement,
                       const TScreenPlacement& screens, std::initializer_list<QWidget*> labels,
                       std::function<void()> doubleClicked)
    : m_window(window)
    , m_placement(placement)
    , m_screens(screens)
    , m_doubleClicked(std::move(doubleClicked)) {
    for (QWidget* label : labels)
        label->installEventFilter(this);
}

// The base filter does not consume the event, so every label still gets its own mouse events after
// these are seen.
bool TLabelDrag::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            m_systemMoveTried = false;
            // Both starting points are kept in global coordinates, so the offset does not depend
            // on which label was pressed. A press at (500, 300) with the window at (100, 50), then
            // the mouse at (520, 310), puts the window at (120, 60).
            m_dragStart = mouse->globalPosition();
            m_dragWindowStart = m_window.pos();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A move event reports the held buttons through buttons(), not button().
        if (mouse->buttons() & Qt::LeftButton)
            MouseMove(mouse->globalPosition());
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_dragging = false;
        break;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_doubleClicked();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// The window manager moves the window where it can; where it cannot (no window manager, the
// offscreen platform), the window follows the mouse.
void TLabelDrag::MouseMove(const QPointF& globalPosition) {
    if (!m_dragging)
        return;
    // A maximised window stays where it is.
    if (m_screens.IsMaximised())
        return;
    // A system move is tried once per press. If the window manager takes the drag over, clearing
    // the flag stops the manual moves that would fight it.
    if (!m_systemMoveTried) {
        m_systemMoveTried = true;
        QWindow* handle = m_window.windowHandle();
        if (handle && handle->startSystemMove()) {
            // The operator places the window now, not DisplayGeometry.
            m_placement.Forget();
            m_dragging = false;
            return;
        }
    }
    // The manual move is done only in the normal state; full-screen and minimised windows stay
    // put.
    if (!m_screens.IsNormalState())
        return;
    m_placement.Forget();
    const QPointF offset = globalPosition - m_dragStart;
    m_window.move(m_dragWindowStart + offset.toPoint());
}
