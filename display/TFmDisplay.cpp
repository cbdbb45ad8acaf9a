// SPDX-License-Identifier: GPL-3.0-or-later

#include "TFmDisplay.hpp"

#include "ColourConversion.hpp"
#include "ColourKey.hpp"
#include "NativeWindow.hpp"
#include "RepaintNow.hpp"
#include "ScreenChoice.hpp"
#include "StayOnTop.hpp"
#include "TDisplayLabel.hpp"
#include "TVrPercentPie.hpp"
#include "WindowActions.hpp"
#include "WindowPlacement.hpp"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>

using quorvane::Colour;

namespace {

constexpr int kMinimumOuterWidth = 200;
constexpr int kMinimumOuterHeight = 100;
constexpr int kSnapDistance = 5;
constexpr int kPieLeft = 4;
constexpr int kPieSize = 75;
// The labels' font until the operator's fonts are applied.
constexpr int kLabelPoints = 48;
const char* const kLabelFamily = "Arial";

QFont LabelFont() {
    QFont font(QString::fromLatin1(kLabelFamily), kLabelPoints);
    font.setBold(true);
    font.setFixedPitch(true);
    return font;
}

// How long full screen waits at most for the window manager to allow it.
constexpr int kFullScreenWaitMs = 1000;

// Changes a top-level window's type in place: a native window keeps existing (the manager
// restyles it), and one not created yet is created with the type.
void SetWindowTypeInPlace(QWidget& window, Qt::WindowType type) {
    const Qt::WindowFlags wanted = (window.windowFlags() & ~Qt::WindowType_Mask) | type;
    if (wanted == window.windowFlags())
        return;
    window.overrideWindowFlags(wanted);
    if (QWindow* handle = window.windowHandle())
        handle->setFlags(wanted);
}

Qt::Alignment VerticalAlignment(quorvane::TTextPlace place) {
    switch (place) {
    case quorvane::TTextPlace::Top:
        return Qt::AlignTop;
    case quorvane::TTextPlace::Bottom:
        return Qt::AlignBottom;
    case quorvane::TTextPlace::Centre:
        break;
    }
    return Qt::AlignVCenter;
}

void PlaceLabel(TDisplayLabel& label, const quorvane::TLabelLayout& layout,
                const quorvane::TBand& band, int width) {
    const QRect bounds(0, band.Top, width, band.Height);
    if (label.geometry() != bounds)
        label.setGeometry(bounds);
    label.SetTextAlignment(Qt::AlignHCenter | VerticalAlignment(layout.Text));
    if (label.isHidden() == layout.Visible)
        label.setVisible(layout.Visible);
}

} // namespace

TFmDisplay::TFmDisplay(quorvane::IDisplaySource& source, quorvane::TDisplayGeometry& geometry)
    // A title bar and no minimise or maximise button. The close function is stated so that the
    // window manager is told which functions there are and which decorations, not only the
    // one; a close request is routed to the control window.
    : QWidget(nullptr,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , LaTime(new TDisplayLabel(QStringLiteral("00:00:00"), this))
    , lblMessage(new TDisplayLabel(QStringLiteral("Message"), this))
    , PieChart(new TVrPercentPie(this))
    , m_source(source)
    , m_geometry(geometry)
    , m_colourKey(std::make_unique<TColourKey>(*this, *LaTime, *lblMessage, *PieChart))
    , m_placement(new TWindowPlacement(*this, kSnapDistance))
    , m_fullScreenWait(new QTimer(this)) {
    // Qt adds a system menu to a window with a close button; this one has none.
    overrideWindowFlags(windowFlags() & ~Qt::WindowSystemMenuHint);
    setObjectName(QStringLiteral("FmDisplay"));
    setWindowTitle(QStringLiteral("Quorvane"));
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumSize(kMinimumOuterWidth, kMinimumOuterHeight);
    resize(geometry.Width, geometry.Height);
    // The minimum size holds for the outer bounds: the client area gives the frame its room.
    m_placement->OnFrameChanged([this](const QMargins& frame) {
        setMinimumSize(std::max(0, kMinimumOuterWidth - frame.left() - frame.right()),
                       std::max(0, kMinimumOuterHeight - frame.top() - frame.bottom()));
    });

    LaTime->setObjectName(QStringLiteral("LaTime"));
    LaTime->SetBaseFont(LabelFont());
    LaTime->SetTextColour(QColor(0, 128, 0));
    LaTime->SetBackColour(Qt::black);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->SetBaseFont(LabelFont());
    lblMessage->setWordWrap(true);
    lblMessage->SetTextColour(QColor(128, 0, 128));
    lblMessage->SetBackColour(Qt::black);
    for (TDisplayLabel* label : {LaTime, lblMessage})
        label->installEventFilter(this);

    PieChart->setObjectName(QStringLiteral("PieChart"));
    PieChart->setGeometry(kPieLeft, m_layout.PieTop, kPieSize, kPieSize);
    PieChart->SetOutlineColor(Qt::black);
    PieChart->AddSegment(QColor(0, 128, 0), 75.0);
    PieChart->AddSegment(Qt::black, 25.0);
    PieChart->SetTransparent(true);

    ApplyLayout();

    m_fullScreenWait->setSingleShot(true);
    m_fullScreenWait->setInterval(kFullScreenWaitMs);
    connect(m_fullScreenWait, &QTimer::timeout, this, &TFmDisplay::RequestFullScreen);

    // The chosen screen may be plugged in while the program runs: the window goes there.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* added) {
        if (added == ChosenScreen())
            PlaceOnChosenScreen();
    });
}

TFmDisplay::~TFmDisplay() = default;

// ---- the engine's operations ------------------------------------------------------------------

bool TFmDisplay::IsVisible() const {
    return isVisible();
}

void TFmDisplay::RefreshDisplay() {
    ShowTimeCaption(QString::fromStdString(m_source.TimeText()));
    ShowMessageCaption(QString::fromStdString(m_source.DisplayedMessage()));
    UpdateTimePie(false);
    ArrangeDisplay();
}

void TFmDisplay::SetTimeText(const std::string& text) {
    ShowTimeCaption(QString::fromStdString(text));
}

void TFmDisplay::SetTextColour(Colour colour) {
    const QColor c = ToQColor(colour);
    m_timeColour = c;
    PresentCaptions();
    PieChart->SetOutlineColor(c);
    PieChart->SetSegmentColor(0, c);
    PieChart->SetSegmentColor(1, Qt::black);
}

void TFmDisplay::SetMessageCaption(const std::string& text) {
    ShowMessageCaption(QString::fromStdString(text));
}

void TFmDisplay::SetMessageColour(Colour colour) {
    m_messageColour = ToQColor(colour);
    PresentCaptions();
}

void TFmDisplay::ShowMessageText() {
    ShowMessageCaption(QString::fromStdString(m_source.DisplayedMessage()));
    ArrangeDisplay();
}

void TFmDisplay::SetBackColour(Colour colour, bool transparent) {
    const QColor key = ToQColor(colour);
    LaTime->SetBackColour(key);
    lblMessage->SetBackColour(key);
    m_colourKey->Set(key, transparent);
}

void TFmDisplay::ArrangeDisplay() {
    // Digits fitted to their label change size with it, and the pie follows the digits: a
    // second pass places the pie by the size the first one gave them.
    for (int pass = 0; pass < 2; ++pass) {
        const int digitHeight = LaTime->LineHeight();
        m_layout = quorvane::ArrangeLayout(m_layout, m_source.MessageMode(),
                                           m_source.MessageText().empty(), height(), digitHeight,
                                           PieChart->height());
        ApplyLayout();
        if (LaTime->LineHeight() == digitHeight)
            break;
    }
}

void TFmDisplay::ApplyFitting() {
    SetLabelFits();
    ArrangeDisplay();
}

void TFmDisplay::SetLabelFits() {
    const quorvane::TScreenSettings screens = m_source.Screens();
    LaTime->SetFit(screens.FitTime ? TDisplayLabel::TFit::OneLine : TDisplayLabel::TFit::None);
    lblMessage->SetFit(screens.FitMessage ? TDisplayLabel::TFit::Wrapped
                                          : TDisplayLabel::TFit::None);
}

void TFmDisplay::ApplyDisplayFonts() {
    const quorvane::TFontInstalled installed = [](const std::string& family) {
        return QFontDatabase::hasFamily(QString::fromStdString(family));
    };
    const auto apply = [](TDisplayLabel& label, const quorvane::TDisplayFont& font) {
        label.SetFontPointSize(font.Points);
        if (font.Family)
            label.SetFontFamily(QString::fromStdString(*font.Family));
    };
    SetLabelFits();
    apply(*LaTime, m_source.TimeFont(installed));
    apply(*lblMessage, m_source.MessageFont(installed));
    // The pie sits on the middle of the digits, which moves with the time font.
    ArrangeDisplay();
    // So that the new fonts show at once; repaints only, so that neither the operator's next key
    // nor a remote command runs inside the change of a font editor.
    quorvane::RepaintWindowsNow();
}

void TFmDisplay::RefreshTimePie() {
    UpdateTimePie(true);
    ArrangeDisplay();
}

void TFmDisplay::ApplyBorder() {
    if (!IsNormalState())
        return;
    // The outer bounds stay; the client area gives the new border its room.
    const QRect outer = m_placement->OuterBounds();
    if (!SetBorderless(m_source.Borderless()))
        return;
    if (isVisible())
        m_placement->PlaceOuter(outer);
}

void TFmDisplay::ApplyOperatorEffects() {
    PresentCaptions();
}

void TFmDisplay::ShowTimeCaption(const QString& caption) {
    m_timeCaption = caption;
    PresentCaptions();
}

void TFmDisplay::ShowMessageCaption(const QString& caption) {
    m_messageCaption = caption;
    PresentCaptions();
}

// The labels' own setters repaint only what changed, so this runs as often as the engine asks.
void TFmDisplay::PresentCaptions() {
    const quorvane::TOperatorEffects effects = m_source.OperatorEffects();
    const bool dark = effects.Dark;
    QString time = m_timeCaption;
    QString message = m_messageCaption;
    if (effects.Attention) {
        time = QString::fromStdString(m_source.TimeText());
        message = QString::fromStdString(m_source.DisplayedMessage());
    }
    if (effects.Hidden) {
        time.clear();
        message.clear();
    }
    const QColor alert = ToQColor(effects.AlertColour);
    LaTime->SetTextColour(effects.Attention ? alert : m_timeColour);
    lblMessage->SetTextColour(effects.Attention ? alert : m_messageColour);
    LaTime->SetCaption(time);
    lblMessage->SetCaption(message);
    if (dark != m_dark) {
        m_dark = dark;
        UpdateTimePie(true);
    }
}

void TFmDisplay::UpdateTimePie(bool needsTimeText) {
    bool visible = m_source.PieVisible();
    // Switching the pie on while the digits are blanked or in their hidden flash half keeps it
    // hidden until the next refresh.
    if (needsTimeText)
        visible = visible && !m_timeCaption.isEmpty();
    if (visible) {
        if (const auto values = m_source.PieSegments()) {
            PieChart->SetSegmentValue(0, values->first);
            PieChart->SetSegmentValue(1, values->second);
        }
    }
    if (PieChart->isHidden() == visible)
        PieChart->setVisible(visible);
}

bool TFmDisplay::ColourKeyActive() const {
    return m_colourKey->Active();
}

bool TFmDisplay::ColourKeyShaped() const {
    return m_colourKey->Shaped();
}

int TFmDisplay::ShapeRebuilds() const {
    return m_colourKey->ShapeRebuilds();
}

void TFmDisplay::ApplyLayout() {
    const quorvane::TLabelBands bands = quorvane::DockLabels(m_layout, height());
    PlaceLabel(*LaTime, m_layout.Time, bands.Time, width());
    PlaceLabel(*lblMessage, m_layout.Message, bands.Message, width());
    LaTime->UpdateFit();
    lblMessage->UpdateFit();
    const QRect pie(kPieLeft, m_layout.PieTop, PieChart->width(), PieChart->height());
    if (PieChart->geometry() != pie)
        PieChart->setGeometry(pie);
}

// ---- showing, hiding and the window's bounds --------------------------------------------------

void TFmDisplay::FormShow() {
    m_source.DisplayShown();
    RefreshDisplay();
    ApplyDisplayFonts();
}

void TFmDisplay::ShowWithGeometry() {
    const bool wasHidden = isHidden();
    const quorvane::TDisplayGeometry& g = m_geometry;
    m_beforeFullScreen.reset();
    m_fullScreenWait->stop();
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        setWindowState(Qt::WindowNoState);
    // A chosen screen that is connected takes the window; otherwise it is kept where it shows.
    QRect normal = KeepOnCurrentScreens(QRect(g.Left, g.Top, g.Width, g.Height));
    if (QScreen* chosen = ChosenScreen())
        normal = quorvane::CentredOn(chosen->availableGeometry(), normal.size());
    if (g.Maximised) {
        // Maximised on the screen where its normal bounds are.
        if (wasHidden)
            m_placement->PlaceOuter(normal);
        Maximise();
    } else {
        Restore(normal);
    }
    if (!m_source.Screens().FullScreen)
        UseToolWindowType();
    // Full screen comes once the window is up in its normal or maximised state, which is the
    // state it goes back to.
    if (wasHidden) {
        // A compositing manager may have come or gone while the window was hidden.
        m_colourKey->Update();
        show();
        FormShow();
    }
    if (m_source.Screens().FullScreen)
        EnterFullScreen();
}

void TFmDisplay::ApplyFullScreen() {
    if (!isVisible())
        return;
    if (m_source.Screens().FullScreen)
        EnterFullScreen();
    else
        LeaveFullScreen();
    ArrangeDisplay();
}

bool TFmDisplay::IsFullScreen() const {
    return windowState() & Qt::WindowFullScreen;
}

bool TFmDisplay::InFullScreen() const {
    return IsFullScreen() || m_fullScreenWait->isActive();
}

bool TFmDisplay::MaximisedState() const {
    if (InFullScreen() && m_beforeFullScreen)
        return m_beforeFullScreen->Maximised;
    return m_maximised;
}

QScreen* TFmDisplay::ChosenScreen() const {
    return quorvane::ScreenNamed(QString::fromStdString(m_source.Screens().DisplayScreen));
}

void TFmDisplay::EnterFullScreen() {
    if (InFullScreen())
        return;
    const bool maximised = m_maximised;
    const quorvane::TDisplayGeometry& g = m_geometry;
    const QRect normal = m_placement->OuterBounds();
    m_beforeFullScreen =
        TBeforeFullScreen{maximised, maximised ? QRect(g.Left, g.Top, g.Width, g.Height) : normal};
    // The window manager places a full-screen window; the program's own maximise ends here and
    // comes back when full screen ends.
    m_placement->Forget();
    m_maximised = false;
    // The window manager covers the screen the window is on: it goes onto the chosen one first.
    QScreen* target = ChosenScreen();
    if (!target)
        target = screen();
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    if (target)
        setGeometry(target->geometry());
    // Window managers grant full screen to ordinary windows, not to tool windows or tool bars.
    SetWindowTypeInPlace(*this, Qt::Window);
    if (QWindow* handle = windowHandle())
        SetNativeWindowType(*handle, "_NET_WM_WINDOW_TYPE_NORMAL");
    m_fullScreenWait->start();
    RequestFullScreen();
}

// The window manager takes a new window type on in its own time, and refuses full screen to the
// window until it has: the request waits until the manager states that it allows it, or gives
// up waiting on one that never says so and asks all the same.
void TFmDisplay::RequestFullScreen() {
    if (m_fullScreenWait->isActive()) {
        if (!m_fullScreenAllowed)
            m_fullScreenAllowed = OnAllowedActionsChanged(*this, [this] { RequestFullScreen(); });
        if (!FullScreenAllowed(*this).value_or(true))
            return;
    }
    m_fullScreenAllowed.Reset();
    m_fullScreenWait->stop();
    setWindowState(windowState() | Qt::WindowFullScreen);
    ArrangeDisplay();
}

void TFmDisplay::LeaveFullScreen() {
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
    setWindowState(windowState() &
                   ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    // Back to a tool bar, maximised by the program on the screen it is on, or placed where it
    // was.
    if (before.Maximised)
        Maximise();
    else
        Restore(before.Outer);
    UseToolWindowType();
}

// A tool bar gets no minimise or maximise button from a window manager that honours the type.
// Qt names the type of a tool window anew with each change of its flags, so this comes after
// them.
void TFmDisplay::UseToolWindowType() {
    SetWindowTypeInPlace(*this, Qt::Tool);
    if (QWindow* handle = windowHandle())
        SetNativeWindowType(*handle, "_NET_WM_WINDOW_TYPE_TOOLBAR");
}

void TFmDisplay::PlaceOnChosenScreen() {
    QScreen* target = ChosenScreen();
    if (!target || !isVisible())
        return;
    if (InFullScreen()) {
        if (screen() == target)
            return;
        // Out of full screen and into it again on the new screen; what it goes back to moves
        // there too.
        std::optional<TBeforeFullScreen> before = m_beforeFullScreen;
        if (before && !before->Maximised)
            before->Outer = quorvane::CentredOn(target->availableGeometry(), before->Outer.size());
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        setGeometry(target->geometry());
        setWindowState(windowState() | Qt::WindowFullScreen);
        m_beforeFullScreen = before;
        return;
    }
    if (m_maximised) {
        if (screen() != target)
            m_placement->PlaceOuter(target->availableGeometry());
        return;
    }
    m_placement->PlaceOuter(
        quorvane::CentredOn(target->availableGeometry(), m_placement->OuterBounds().size()));
}

void TFmDisplay::HideRecordingGeometry() {
    if (!isVisible())
        return;
    RecordGeometry();
    hide();
}

void TFmDisplay::RecordGeometry() {
    quorvane::TDisplayGeometry& g = m_geometry;
    // In full screen the bounds worth keeping are those it goes back to.
    if (InFullScreen()) {
        if (m_beforeFullScreen && !m_beforeFullScreen->Maximised) {
            const QRect& outer = m_beforeFullScreen->Outer;
            g = {outer.top(), outer.left(), outer.width(), outer.height(), g.Maximised};
        }
        return;
    }
    const QRect outer = m_placement->OuterBounds();
    g.Top = outer.top();
    g.Left = outer.left();
    g.Height = outer.height();
    g.Width = outer.width();
}

QRect TFmDisplay::OuterBounds() const {
    return m_placement->OuterBounds();
}

void TFmDisplay::LaTimeDblClick() {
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
    ArrangeDisplay();
}

// The window is maximised by the program itself: it covers the available area of its screen,
// without a border. A window manager's own maximise is refused where the window manager honours
// the window's type (see showEvent), and undone where it does not.
void TFmDisplay::Maximise() {
    m_maximised = true;
    SetBorderless(true);
    QScreen* on = QGuiApplication::screenAt(m_placement->OuterBounds().center());
    if (on == nullptr)
        on = screen() ? screen() : QGuiApplication::primaryScreen();
    if (on != nullptr)
        m_placement->PlaceOuter(on->availableGeometry());
}

void TFmDisplay::Restore(const QRect& outer) {
    m_maximised = false;
    SetBorderless(m_source.Borderless());
    m_placement->PlaceOuter(outer);
}

bool TFmDisplay::IsMaximised() const {
    return m_maximised;
}

bool TFmDisplay::IsNormalState() const {
    return !m_maximised && !InFullScreen() &&
           !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

bool TFmDisplay::SetBorderless(bool borderless) {
    return SetWindowFlagInPlace(*this, Qt::FramelessWindowHint, borderless);
}

// The window manager may minimise or maximise the window on its own (its title bar, its keys, a
// task bar): a minimised display window has no taskbar entry to come back from, and a maximised
// one has lost the bounds the operator chose, so either is undone at once. Full screen is undone
// only where the program did not ask for it.
void TFmDisplay::UndoUnaskedState() {
    const Qt::WindowStates state = windowState();
    if (!isVisible())
        return;
    if (InFullScreen()) {
        if (state & (Qt::WindowMinimized | Qt::WindowMaximized))
            setWindowState(state & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        return;
    }
    if (!(state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    // Leaving the minimised state maps the window again.
    setWindowState(Qt::WindowNoState);
    m_placement->Reapply();
}

// ---- events -----------------------------------------------------------------------------------

void TFmDisplay::closeEvent(QCloseEvent* event) {
    event->ignore();
    emit CloseRequested();
}

void TFmDisplay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ApplyLayout();
    ArrangeDisplay();
    m_colourKey->ScheduleShape();
}

// Where a window manager honours the window's type, a tool bar gets no minimise or maximise
// button and cannot be minimised or maximised by it: the display window must not vanish behind
// a stray click on the speaker's screen. Qt names the type of a tool window anew with every
// change of its flags, and the window manager reads it when the window is mapped, which follows
// this event.
void TFmDisplay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Full screen wants an ordinary window, which it has made of this one.
    if ((windowFlags() & Qt::WindowType_Mask) != Qt::Tool)
        return;
    if (QWindow* handle = windowHandle())
        SetNativeWindowType(*handle, "_NET_WM_WINDOW_TYPE_TOOLBAR");
}

void TFmDisplay::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    QTimer::singleShot(0, this, &TFmDisplay::UndoUnaskedState);
}

void TFmDisplay::paintEvent(QPaintEvent* /*event*/) {
    // The labels cover the client area in every layout but the one the window is created with;
    // the window's own background shows only in that gap.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
}

bool TFmDisplay::eventFilter(QObject* watched, QEvent* event) {
    if (watched != LaTime && watched != lblMessage)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            m_systemMoveTried = false;
            m_dragStart = mouse->globalPosition();
            m_dragWindowStart = pos();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() & Qt::LeftButton)
            LaTimeMouseMove(mouse->globalPosition());
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_dragging = false;
        break;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            LaTimeDblClick();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Dragging by a label, with or without a border: the window manager moves the window where it
// can; where it cannot (no window manager, the offscreen platform), the window follows the mouse.
void TFmDisplay::LaTimeMouseMove(const QPointF& globalPosition) {
    if (!m_dragging)
        return;
    // A maximised window stays where it is.
    if (m_maximised)
        return;
    if (!m_systemMoveTried) {
        m_systemMoveTried = true;
        if (windowHandle() && windowHandle()->startSystemMove()) {
            // The operator places the window now, not DisplayGeometry.
            m_placement->Forget();
            m_dragging = false;
            return;
        }
    }
    if (!IsNormalState())
        return;
    m_placement->Forget();
    const QPointF offset = globalPosition - m_dragStart;
    move(m_dragWindowStart + offset.toPoint());
}
