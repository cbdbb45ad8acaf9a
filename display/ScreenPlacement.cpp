// SPDX-License-Identifier: GPL-3.0-or-later

#include "ScreenPlacement.hpp"

#include "DisplaySource.hpp"
#include "EngineInterfaces.hpp"
#include "ScreenChoice.hpp"
#include "StayOnTop.hpp"
#include "WindowActions.hpp"
#include "WindowPlacement.hpp"
#include "WindowType.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

// How long full screen waits at most for the window manager to allow it.
constexpr int kFullScreenWaitMs = 1000;

} // namespace

TScreenPlacement::TScreenPlacement(QWidget& window, TWindowPlacement& placement,
                                   quorvane::TDisplayGeometry& geometry,
                                   quorvane::IDisplaySource& source, std::function<void()> arrange)
    : m_window(window)
    , m_placement(placement)
    , m_geometry(geometry)
    , m_source(source)
    , m_arrange(std::move(arrange))
    , m_fullScreenWait(new QTimer(this)) {
    m_fullScreenWait->setSingleShot(true);
    m_fullScreenWait->setInterval(kFullScreenWaitMs);
    connect(m_fullScreenWait, &QTimer::timeout, this, &TScreenPlacement::RequestFullScreen);

    // The chosen screen may be plugged in while the program runs: the window goes there.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* added) {
        if (added == ChosenScreen())
            PlaceOnChosenScreen();
    });
}

TScreenPlacement::~TScreenPlacement() = default;

void TScreenPlacement::PlaceForShowing(bool wasHidden) {
    const quorvane::TDisplayGeometry& g = m_geometry;
    m_beforeFullScreen.reset();
    m_fullScreenWait->stop();
    if (m_window.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        m_window.setWindowState(Qt::WindowNoState);
    // A chosen screen that is connected takes the window; otherwise it is kept where it shows.
    QRect normal = KeepOnCurrentScreens(QRect(g.Left, g.Top, g.Width, g.Height));
    if (QScreen* chosen = ChosenScreen())
        normal = quorvane::CentredOn(chosen->availableGeometry(), normal.size());
    if (g.Maximised) {
        // Maximised on the screen where its normal bounds are.
        if (wasHidden)
            m_placement.PlaceOuter(normal);
        Maximise();
    } else {
        Restore(normal);
    }
    if (!m_source.Screens().FullScreen)
        UseToolBarType(m_window);
}

void TScreenPlacement::RecordGeometry() {
    quorvane::TDisplayGeometry& g = m_geometry;
    // In full screen the bounds worth keeping are those it goes back to.
    if (InFullScreen()) {
        if (m_beforeFullScreen && !m_beforeFullScreen->Maximised) {
            const QRect& outer = m_beforeFullScreen->Outer;
            g = {outer.top(), outer.left(), outer.width(), outer.height(), g.Maximised};
        }
        return;
    }
    const QRect outer = m_placement.OuterBounds();
    g.Top = outer.top();
    g.Left = outer.left();
    g.Height = outer.height();
    g.Width = outer.width();
}

void TScreenPlacement::ToggleMaximised() {
    // Out of full screen, a double-click goes back to where the window was, as F11 does.
    if (InFullScreen()) {
        m_source.FullScreenLeft();
        LeaveFullScreen();
    } else if (IsNormalState()) {
        RecordGeometry();
        Maximise();
    } else {
        const quorvane::TDisplayGeometry& g = m_geometry;
        Restore(QRect(g.Left, g.Top, g.Width, g.Height));
    }
}

bool TScreenPlacement::IsNormalState() const {
    return !m_maximised && !InFullScreen() &&
           !(m_window.windowState() &
             (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

bool TScreenPlacement::MaximisedState() const {
    if (InFullScreen() && m_beforeFullScreen)
        return m_beforeFullScreen->Maximised;
    return m_maximised;
}

void TScreenPlacement::ApplyBorder() {
    if (!IsNormalState())
        return;
    // The outer bounds stay; the client area gives the new border its room.
    const QRect outer = m_placement.OuterBounds();
    if (!SetBorderless(m_source.Borderless()))
        return;
    if (m_window.isVisible())
        m_placement.PlaceOuter(outer);
}

// The window is maximised by the program itself: it covers the available area of its screen,
// without a border. A window manager's own maximise is refused where the window manager honours
// the window's type, and undone where it does not.
void TScreenPlacement::Maximise() {
    m_maximised = true;
    SetBorderless(true);
    QScreen* on = QGuiApplication::screenAt(m_placement.OuterBounds().center());
    if (on == nullptr)
        on = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    if (on != nullptr)
        m_placement.PlaceOuter(on->availableGeometry());
}

void TScreenPlacement::Restore(const QRect& outer) {
    m_maximised = false;
    SetBorderless(m_source.Borderless());
    m_placement.PlaceOuter(outer);
}

bool TScreenPlacement::SetBorderless(bool borderless) {
    return SetWindowFlagInPlace(m_window, Qt::FramelessWindowHint, borderless);
}

// ---- full screen ------------------------------------------------------------------------------

void TScreenPlacement::ApplyFullScreen() {
    if (m_source.Screens().FullScreen)
        EnterFullScreen();
    else
        LeaveFullScreen();
}

bool TScreenPlacement::IsFullScreen() const {
    return m_window.windowState() & Qt::WindowFullScreen;
}

bool TScreenPlacement::InFullScreen() const {
    return IsFullScreen() || m_fullScreenWait->isActive();
}

QScreen* TScreenPlacement::ChosenScreen() const {
    return quorvane::ScreenNamed(QString::fromStdString(m_source.Screens().DisplayScreen));
}

void TScreenPlacement::EnterFullScreen() {
    if (InFullScreen())
        return;
    const bool maximised = m_maximised;
    const quorvane::TDisplayGeometry& g = m_geometry;
    const QRect normal = m_placement.OuterBounds();
    m_beforeFullScreen =
        TBeforeFullScreen{maximised, maximised ? QRect(g.Left, g.Top, g.Width, g.Height) : normal};
    // The window manager places a full-screen window; the program's own maximise ends here and
    // comes back when full screen ends.
    m_placement.Forget();
    m_maximised = false;
    // The window manager covers the screen the window is on: it goes onto the chosen one first.
    QScreen* target = ChosenScreen();
    if (!target)
        target = m_window.screen();
    m_window.setWindowState(m_window.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    if (target)
        m_window.setGeometry(target->geometry());
    UseNormalType(m_window);
    m_fullScreenWait->start();
    RequestFullScreen();
}

// The window manager takes a new window type on in its own time, and refuses full screen to the
// window until it has: the request waits until the manager states that it allows it, or gives
// up waiting on one that never says so and asks all the same.
void TScreenPlacement::RequestFullScreen() {
    if (m_fullScreenWait->isActive()) {
        if (!m_fullScreenAllowed)
            m_fullScreenAllowed =
                OnAllowedActionsChanged(m_window, [this] { RequestFullScreen(); });
        if (!FullScreenAllowed(m_window).value_or(true))
            return;
    }
    m_fullScreenAllowed.Reset();
    m_fullScreenWait->stop();
    m_window.setWindowState(m_window.windowState() | Qt::WindowFullScreen);
    m_arrange();
}

void TScreenPlacement::LeaveFullScreen() {
    if (!InFullScreen()) {
        m_beforeFullScreen.reset();
        return;
    }
    m_fullScreenWait->stop();
    m_fullScreenAllowed.Reset();
    const quorvane::TDisplayGeometry& g = m_geometry;
    const TBeforeFullScreen before = m_beforeFullScreen.value_or(
        TBeforeFullScreen{false, QRect(g.Left, g.Top, g.Width, g.Height)});
    m_beforeFullScreen.reset();
    m_window.setWindowState(m_window.windowState() &
                            ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    // Back to a tool bar, maximised by the program on the screen it is on, or placed where it
    // was.
    if (before.Maximised)
        Maximise();
    else
        Restore(before.Outer);
    UseToolBarType(m_window);
}

void TScreenPlacement::PlaceOnChosenScreen() {
    QScreen* target = ChosenScreen();
    if (!target || !m_window.isVisible())
        return;
    if (InFullScreen()) {
        if (m_window.screen() == target)
            return;
        // Out of full screen and into it again on the new screen; what it goes back to moves
        // there too.
        std::optional<TBeforeFullScreen> before = m_beforeFullScreen;
        if (before && !before->Maximised)
            before->Outer = quorvane::CentredOn(target->availableGeometry(), before->Outer.size());
        m_window.setWindowState(m_window.windowState() & ~Qt::WindowFullScreen);
        m_window.setGeometry(target->geometry());
        m_window.setWindowState(m_window.windowState() | Qt::WindowFullScreen);
        m_beforeFullScreen = before;
        return;
    }
    if (m_maximised) {
        if (m_window.screen() != target)
            m_placement.PlaceOuter(target->availableGeometry());
        return;
    }
    m_placement.PlaceOuter(
        quorvane::CentredOn(target->availableGeometry(), m_placement.OuterBounds().size()));
}
