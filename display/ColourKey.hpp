// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DesktopEvents.hpp"

#include <QColor>
#include <QObject>
#include <vector>

class QWidget;
class TDisplayLabel;
class TVrPercentPie;

// Makes the pixels of the key colour in the display window see-through: by their alpha where a
// compositing manager runs, by the window's shape where none does, and follows the compositor
// coming or going while the key is on. The labels and the pie are the parts it keys; their paints
// tell it when the shape must be built anew. UI thread only.
class TColourKey : public QObject {
    Q_OBJECT
public:
    TColourKey(QWidget& window, TDisplayLabel& time, TDisplayLabel& message, TVrPercentPie& pie);

    // Another label keyed as the time and the message are.
    void AddLabel(TDisplayLabel& label);
    // The key colour, and whether its pixels are to be see-through at all.
    void Set(const QColor& key, bool transparent);
    // Looks at the compositor again and keys by alpha or by shape accordingly.
    void Update();
    // Builds the shape anew once the event loop is done with the paints of the moment.
    void ScheduleShape();

    // Whether pixels of the key colour are see-through at the moment, by either means.
    bool Active() const;
    bool Shaped() const { return m_shapeKey; }
    // How often the shape was built since the window was made.
    int ShapeRebuilds() const { return m_shapeRebuilds; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FollowCompositor();
    void RebuildShape();

    QWidget& m_window;
    TDisplayLabel& m_time;
    TDisplayLabel& m_message;
    TVrPercentPie& m_pie;
    std::vector<TDisplayLabel*> m_others;
    QColor m_keyColour = Qt::black;
    bool m_transparent = false;
    // Held while the window is transparent: the X server reports a compositor come or gone.
    TDesktopSubscription m_compositorWatch;
    bool m_composited = true;
    bool m_shapeKey = false;
    bool m_shapePending = false;
    bool m_renderingShape = false;
    int m_shapeRebuilds = 0;
};
