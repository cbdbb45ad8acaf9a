// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <functional>
#include <initializer_list>

class QWidget;
class TScreenPlacement;
class TWindowPlacement;

// Moves the display window when it is dragged by one of its labels, with or without a border,
// and passes a double-click on them on. UI thread only.
class TLabelDrag : public QObject {
    Q_OBJECT
public:
    TLabelDrag(QWidget& window, TWindowPlacement& placement, const TScreenPlacement& screens,
               std::initializer_list<QWidget*> labels, std::function<void()> doubleClicked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MouseMove(const QPointF& globalPosition);

    QWidget& m_window;
    TWindowPlacement& m_placement;
    const TScreenPlacement& m_screens;
    std::function<void()> m_doubleClicked;
    bool m_dragging = false;
    bool m_systemMoveTried = false;
    QPointF m_dragStart;
    QPoint m_dragWindowStart;
};
