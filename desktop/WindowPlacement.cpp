// SPDX-License-Identifier: GPL-3.0-or-later

#include "WindowPlacement.hpp"

#include "DesktopConnection.hpp"
#include "NativeWindow.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

namespace {

// How long the window manager's answer to a placement is awaited: one on a loaded machine may
// take a while to frame the window, and one that never does must not hold the snapping back.
constexpr int kAnswerTimeoutMs = 10000;

bool IsNormal(const QWidget& window) {
    return !(window.windowState() &
             (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

} // namespace

QPoint SnapToEdges(const QRect& frame, const QRect& area, int distance) {
    QPoint at = frame.topLeft();
    if (std::abs(frame.left() - area.left()) <= distance)
        at.setX(area.left());
    else if (std::abs(frame.right() - area.right()) <= distance)
        at.setX(area.right() - frame.width() + 1);
    if (std::abs(frame.top() - area.top()) <= distance)
        at.setY(area.top());
    else if (std::abs(frame.bottom() - area.bottom()) <= distance)
        at.setY(area.bottom() - frame.height() + 1);
    return at;
}

QRect KeepOnScreens(const QRect& outer, const std::vector<QRect>& screens, const QRect& primary,
                    int visible) {
    if (screens.empty() || primary.isEmpty())
        return outer;
    const int wantedWidth = std::min(visible, outer.width());
    const int wantedHeight = std::min(visible, outer.height());
    for (const QRect& screen : screens) {
        const QRect shown = outer & screen;
        if (shown.width() >= wantedWidth && shown.height() >= wantedHeight)
            return outer;
    }
    QRect placed(QPoint(), QSize(std::min(outer.width(), primary.width()),
                                 std::min(outer.height(), primary.height())));
    placed.moveCenter(primary.center());
    // An odd difference leaves the window a pixel over the top or left edge otherwise.
    placed.moveTopLeft(
        QPoint(std::max(placed.left(), primary.left()), std::max(placed.top(), primary.top())));
    return placed;
}

QRect KeepOnCurrentScreens(const QRect& outer) {
    std::vector<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.push_back(screen->availableGeometry());
    const QScreen* primary = QGuiApplication::primaryScreen();
    return KeepOnScreens(outer, areas, primary ? primary->availableGeometry() : QRect());
}

TWindowPlacement::TWindowPlacement(QWidget& window, int snapDistance)
    : QObject(&window)
    , m_window(window)
    , m_snapDistance(snapDistance)
    , m_awaitingAnswer(new QTimer(this)) {
    m_awaitingAnswer->setSingleShot(true);
    m_awaitingAnswer->setInterval(kAnswerTimeoutMs);
    connect(m_awaitingAnswer, &QTimer::timeout, this, [this] {
        m_configureEvents.Reset();
        CheckFrame();
    });
    m_window.installEventFilter(this);
    // After Qt has moved the removed screen's windows wherever it moves them.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this,
            [this] { QTimer::singleShot(0, this, &TWindowPlacement::KeepOnScreen); });
}

void TWindowPlacement::KeepOnScreen() {
    if (!m_window.isVisible() || !IsNormal(m_window))
        return;
    const QRect outer = OuterBounds();
    const QRect placed = KeepOnCurrentScreens(outer);
    if (placed == outer)
        return;
    // A window of a fixed size keeps it and is only moved.
    if (m_window.minimumSize() == m_window.maximumSize())
        PlaceFrameAt(placed.topLeft());
    else
        PlaceOuter(placed);
}

void TWindowPlacement::PlaceOuter(const QRect& outer) {
    m_wanted = TWanted{outer.topLeft(), outer.size()};
    Apply();
    WatchFrame();
}

void TWindowPlacement::PlaceFrameAt(const QPoint& framePosition) {
    m_wanted = TWanted{framePosition, std::nullopt};
    Apply();
    WatchFrame();
}

void TWindowPlacement::Reapply() {
    Apply();
    WatchFrame();
}

void TWindowPlacement::Forget() {
    m_wanted.reset();
}

QMargins TWindowPlacement::FrameMargins() const {
    const QWindow* handle = m_window.windowHandle();
    if (!handle)
        return {};
    if (const auto extents = NativeFrameExtents(*handle))
        return *extents;
    return handle->frameMargins();
}

QRect TWindowPlacement::OuterBounds() const {
    const QWindow* handle = m_window.windowHandle();
    if (!handle)
        return m_window.geometry();
    std::optional<QRect> client;
    if (handle->isVisible())
        client = NativeClientGeometry(*handle);
    return client.value_or(handle->geometry()).marginsAdded(FrameMargins());
}

void TWindowPlacement::OnFrameChanged(std::function<void(const QMargins&)> handler) {
    m_frameChanged = std::move(handler);
}

// The frame's statements are followed for as long as the window lives; its moves only until the
// answer has come, since Qt reports a move only where its own idea of the window changes.
void TWindowPlacement::WatchFrame() {
    const QWindow* handle = m_window.windowHandle();
    TDesktopConnection& x = TDesktopConnection::Application();
    const auto id = handle && handle->handle() ? static_cast<TNativeId>(handle->winId()) : 0;
    if (x.Native() && id != 0 && id != m_watchedId) {
        m_watchedId = id;
        m_frameEvents =
            x.Events().OnProperty(id, x.Atom("_NET_FRAME_EXTENTS"), [this] { CheckFrame(); });
    }
    if (m_watchedId != 0)
        m_configureEvents = x.Events().OnConfigure(m_watchedId, [this] { CheckFrame(); });
    m_awaitingAnswer->start();
}

// A window's place on X11 is that of its client area, whatever gravity the window manager
// applies to it; the frame's margins turn the wanted outer bounds into that client area.
void TWindowPlacement::Apply() {
    if (!m_wanted)
        return;
    const QMargins frame = FrameMargins();
    m_appliedMargins = frame;
    m_arrived = false;
    const QPoint client = m_wanted->FramePosition + QPoint(frame.left(), frame.top());
    const QSize size = m_wanted->OuterSize
                           ? QSize(m_wanted->OuterSize->width() - frame.left() - frame.right(),
                                   m_wanted->OuterSize->height() - frame.top() - frame.bottom())
                           : m_window.size();
    const QRect wanted(client, size);
    m_applying = true;
    // A shown window is placed through the window manager directly: Qt states the position
    // with the frame it last knew, which is out of date while the decorations change, and sends
    // nothing for bounds it believes the window has already. The widget's own geometry is what
    // a hidden window takes when it is next shown.
    QWindow* handle = m_window.windowHandle();
    if (!(handle && handle->isVisible() &&
          NativeConfigure(*handle, QRect(m_wanted->FramePosition, wanted.size().grownBy(frame)),
                          frame, size)))
        m_window.setGeometry(wanted);
    m_applying = false;
}

// On X11 the window manager states the frame of every window it manages; a window shown again
// has no frame stated until the manager has framed it anew (the statement is taken off when the
// window hides, where the manager leaves it). Its frame is unknown then, not none; placing it for
// no frame would put the client area where the frame goes, and the window would jump when the
// frame came. Elsewhere Qt's margins are all there is to know.
std::optional<QMargins> TWindowPlacement::KnownFrameMargins() const {
    const QWindow* handle = m_window.windowHandle();
    if (!handle)
        return QMargins();
    if (const auto extents = NativeFrameExtents(*handle))
        return extents;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return std::nullopt;
    return handle->frameMargins();
}

void TWindowPlacement::CheckFrame() {
    const std::optional<QMargins> known = KnownFrameMargins();
    if (!known)
        return;
    const QMargins frame = *known;
    if (frame != m_seenMargins) {
        m_seenMargins = frame;
        if (m_frameChanged)
            m_frameChanged(frame);
    }
    if (!m_wanted || !IsNormal(m_window))
        return;
    if (frame != m_appliedMargins) {
        Apply();
        WatchFrame();
    } else if (!m_arrived && OuterBounds().topLeft() == m_wanted->FramePosition) {
        m_arrived = true;
        m_awaitingAnswer->stop();
        m_configureEvents.Reset();
    }
}

bool TWindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window) {
        switch (event->type()) {
        case QEvent::Show:
            // Mapped anew, the window is framed anew, which may move it.
            m_arrived = false;
            CheckFrame();
            WatchFrame();
            break;
        case QEvent::Hide:
            if (const QWindow* handle = m_window.windowHandle())
                NativeForgetFrameExtents(*handle);
            break;
        case QEvent::Resize:
            CheckFrame();
            break;
        case QEvent::Move:
            CheckFrame();
            if (!m_applying)
                Snap(event->spontaneous());
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Only the operator's moves snap: the program places the window where it means to, and the
// window manager's own moves while it frames a placed window are its own. A move that does not
// come from the window system is the operator's, dragging where no window manager does it.
//
// The window manager's moves of a placed window are its answer to the placement: framing the
// window, or carrying out the program's request with a frame that has changed since. Once the
// window has been where it was placed with the frame it was placed for, that answer has come,
// and a later move away is the operator's (a title bar dragged, the window manager's move keys),
// however soon it comes. Whether a button is still held when the program sees the move cannot
// tell them apart: a busy program sees the drag only after the button is up.
void TWindowPlacement::Snap(bool fromWindowSystem) {
    if (!m_window.isVisible() || !IsNormal(m_window) || m_window.screen() == nullptr)
        return;
    const QRect outer = OuterBounds();
    if (m_wanted) {
        if (outer.topLeft() == m_wanted->FramePosition ||
            (fromWindowSystem && !m_arrived && m_awaitingAnswer->isActive()))
            return;
        // Moved away from where the program put it: the operator's move.
        m_wanted.reset();
    }
    const QPoint at = SnapToEdges(outer, m_window.screen()->availableGeometry(), m_snapDistance);
    if (at == outer.topLeft())
        return;
    // A window manager that will not let the window onto the edge must not start a tug of war.
    if (m_snappedFrom == outer.topLeft())
        return;
    m_snappedFrom = outer.topLeft();
    const QMargins frame = FrameMargins();
    m_applying = true;
    m_window.setGeometry(QRect(at + QPoint(frame.left(), frame.top()), m_window.size()));
    m_applying = false;
}
