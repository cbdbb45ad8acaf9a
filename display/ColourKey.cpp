// SPDX-License-Identifier: GPL-3.0-or-later

#include "ColourKey.hpp"

#include "DesktopCompositing.hpp"
#include "ShapeMask.hpp"
#include "TDisplayLabel.hpp"
#include "TVrPercentPie.hpp"
#include "WindowShape.hpp"

#include <QEvent>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <QWindow>

TColourKey::TColourKey(QWidget& window, TDisplayLabel& time, TDisplayLabel& message,
                       TVrPercentPie& pie)
    : m_window(window)
    , m_time(time)
    , m_message(message)
    , m_pie(pie) {
    for (QWidget* part : {static_cast<QWidget*>(&time), static_cast<QWidget*>(&message),
                          static_cast<QWidget*>(&pie)})
        part->installEventFilter(this);
}

void TColourKey::AddLabel(TDisplayLabel& label) {
    m_others.push_back(&label);
    label.installEventFilter(this);
    label.SetColourKey(m_time.ColourKey());
}

void TColourKey::Set(const QColor& key, bool transparent) {
    m_keyColour = key;
    m_transparent = transparent;
    Update();
}

// With a compositing manager the key colour's pixels are painted fully transparent; without one
// they would come out black, so the window's shape leaves them out instead.
void TColourKey::Update() {
    m_composited = DesktopComposites();
    const bool alpha = m_transparent && m_composited;
    const bool shape = m_transparent && !m_composited && WindowShapesAvailable();
    const std::optional<QColor> key = alpha ? std::optional<QColor>(m_keyColour) : std::nullopt;
    m_time.SetColourKey(key);
    m_message.SetColourKey(key);
    for (TDisplayLabel* label : m_others)
        label->SetColourKey(key);
    m_pie.SetColourKey(key);
    if (shape != m_shapeKey) {
        m_shapeKey = shape;
        if (!shape && m_window.windowHandle())
            ClearWindowShape(*m_window.windowHandle());
    }
    ScheduleShape();
    if (!m_transparent)
        m_compositorWatch.Reset();
    else if (!m_compositorWatch)
        m_compositorWatch = OnCompositorChanged([this] { FollowCompositor(); });
}

void TColourKey::FollowCompositor() {
    if (m_window.isVisible() && DesktopComposites() != m_composited)
        Update();
}

// Every change of what is drawn repaints a label or the pie; the shape follows once the event
// loop is done with all of them.
void TColourKey::ScheduleShape() {
    if (!m_shapeKey || m_shapePending)
        return;
    m_shapePending = true;
    QTimer::singleShot(0, this, &TColourKey::RebuildShape);
}

void TColourKey::RebuildShape() {
    m_shapePending = false;
    if (!m_shapeKey || !m_window.isVisible() || !m_window.windowHandle())
        return;
    const qreal ratio = m_window.devicePixelRatioF();
    QImage frame(m_window.size() * ratio, QImage::Format_RGB32);
    frame.setDevicePixelRatio(ratio);
    frame.fill(m_keyColour);
    // Rendering paints the parts once more; those paints must not ask for yet another shape.
    m_renderingShape = true;
    m_window.render(&frame);
    m_renderingShape = false;
    SetWindowShape(*m_window.windowHandle(), OpaqueRectangles(frame, m_keyColour.rgb()));
    ++m_shapeRebuilds;
}

bool TColourKey::Active() const {
    return m_time.ColourKey().has_value() || m_shapeKey;
}

bool TColourKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && !m_renderingShape)
        ScheduleShape();
    return QObject::eventFilter(watched, event);
}
