// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>

#include "DesktopEvents.hpp"

#include <functional>
#include <optional>
#include <vector>

class QTimer;
class QWidget;

// Where a window whose frame is `frame` goes when it snaps to the edges of `area`: each edge of
// the frame within `distance` pixels of the matching edge of the area is moved onto it.
QPoint SnapToEdges(const QRect& frame, const QRect& area, int distance);

// Where a window with the outer bounds `outer` belongs on the screens whose areas are `screens`
// (`primary` among them): where it is, while at least `visible` × `visible` pixels of it lie on
// one screen (all of it, for a smaller window); otherwise centred on the primary screen with its
// size, shrunk to the primary screen where it is larger. No screens at all leave it alone.
QRect KeepOnScreens(const QRect& outer, const std::vector<QRect>& screens, const QRect& primary,
                    int visible = 100);

// The same over the screens the program sees now (their available areas).
QRect KeepOnCurrentScreens(const QRect& outer);

// Places one top-level window by its outer bounds, its frame included, under any window manager.
// The manager frames a window some time after it is mapped, and again whenever its decorations
// change; until then the frame's size is unknown, so the program's wanted bounds are applied with
// the frame known at the time and applied again as soon as the window manager states a different
// one (on X11 it announces each new frame). The operator's own moves snap to the edges of the
// screen. UI thread only.
class TWindowPlacement : public QObject {
    Q_OBJECT
public:
    TWindowPlacement(QWidget& window, int snapDistance);

    // Puts the window's frame at `outer`; without a size the window keeps its own.
    void PlaceOuter(const QRect& outer);
    void PlaceFrameAt(const QPoint& framePosition);
    // Applies the wanted bounds again, as after the window manager moved the window on its own.
    void Reapply();
    // The operator places the window from now on: what the program wanted is no longer applied.
    void Forget();

    // Moves a shown window that lies off every screen onto the primary one; also done by itself
    // when a screen is removed.
    void KeepOnScreen();

    // The frame's margins as the window manager states them (_NET_FRAME_EXTENTS on X11), and the
    // outer bounds they give; a window without a frame has margins of 0.
    QMargins FrameMargins() const;
    QRect OuterBounds() const;

    // Called each time the frame's margins turn out different from the last ones seen.
    void OnFrameChanged(std::function<void(const QMargins&)> handler);
    // Awaits the window manager's answer: after showing, or after changing the decorations.
    void WatchFrame();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TWanted {
        QPoint FramePosition;
        std::optional<QSize> OuterSize;
    };
    void Apply();
    void CheckFrame();
    std::optional<QMargins> KnownFrameMargins() const;
    void Snap(bool fromWindowSystem);

    QWidget& m_window;
    const int m_snapDistance;
    std::optional<TWanted> m_wanted;
    QMargins m_appliedMargins;
    QMargins m_seenMargins;
    // The window has been where it was last placed, with the frame it was placed for, since the
    // placement was last applied (or the window last shown).
    bool m_arrived = false;
    bool m_applying = false;
    std::optional<QPoint> m_snappedFrom;
    // Runs while the window manager's answer to a placement or a new frame is awaited; one that
    // never answers is given up on when it runs out, with a last look at the frame.
    QTimer* m_awaitingAnswer;
    // The window manager's statements of the frame and the window's moves on the X server, for
    // the native window of this id.
    TDesktopSubscription m_frameEvents;
    TDesktopSubscription m_configureEvents;
    TNativeId m_watchedId = 0;
    std::function<void(const QMargins&)> m_frameChanged;
};
