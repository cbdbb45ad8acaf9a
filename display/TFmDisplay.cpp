// SPDX-License-Identifier: GPL-3.0-or-later

#include "TFmDisplay.hpp"

#include "ColourConversion.hpp"
#include "ColourKey.hpp"
#include "LabelDrag.hpp"
#include "RepaintNow.hpp"
#include "ScreenPlacement.hpp"
#include "TDisplayLabel.hpp"
#include "TVrPercentPie.hpp"
#include "UnaskedStateGuard.hpp"
#include "WindowPlacement.hpp"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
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
    , m_colourKey(std::make_unique<TColourKey>(*this, *LaTime, *lblMessage, *PieChart))
    , m_placement(new TWindowPlacement(*this, kSnapDistance))
    , m_screens(std::make_unique<TScreenPlacement>(*this, *m_placement, geometry, source,
                                                   [this] { ArrangeDisplay(); }))
    , m_unaskedState(std::make_unique<TUnaskedStateGuard>(*this, *m_placement, *m_screens))
    , m_labelDrag(std::make_unique<TLabelDrag>(*this, *m_placement, *m_screens,
                                               std::initializer_list<QWidget*>{LaTime, lblMessage},
                                               [this] { LaTimeDblClick(); })) {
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

    PieChart->setObjectName(QStringLiteral("PieChart"));
    PieChart->setGeometry(kPieLeft, m_layout.PieTop, kPieSize, kPieSize);
    PieChart->SetOutlineColor(Qt::black);
    PieChart->AddSegment(QColor(0, 128, 0), 75.0);
    PieChart->AddSegment(Qt::black, 25.0);
    PieChart->SetTransparent(true);

    // Made last, so it lies under nothing; hidden until a cue's title is given.
    m_cueTitle = new TDisplayLabel(QString(), this);
    m_cueTitle->setObjectName(QStringLiteral("lblCueTitle"));
    m_cueTitle->SetBaseFont(LabelFont());
    m_cueTitle->SetTextColour(QColor(128, 0, 128));
    m_cueTitle->SetBackColour(Qt::black);
    m_cueTitle->SetTextAlignment(Qt::AlignCenter);
    m_cueTitle->SetFit(TDisplayLabel::TFit::OneLine);
    m_cueTitle->hide();
    m_colourKey->AddLabel(*m_cueTitle);

    ApplyLayout();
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

void TFmDisplay::SetCueTitle(const QString& title) {
    if (title == m_cueTitleText)
        return;
    m_cueTitleText = title;
    m_cueTitle->setAccessibleName(title);
    PresentCaptions();
    ArrangeDisplay();
}

int TFmDisplay::CueTitleHeight() const {
    if (m_cueTitleText.isEmpty())
        return 0;
    // The line of the font as set: the fitted font follows the line, not the other way round.
    // A title in a large message font must leave the time its room.
    return std::min(QFontMetrics(m_cueTitle->SetFont()).height(), height() / 4);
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
    m_cueTitle->SetBackColour(key);
    m_colourKey->Set(key, transparent);
}

void TFmDisplay::ArrangeDisplay() {
    // Digits fitted to their label change size with it, and the pie follows the digits: a
    // second pass places the pie by the size the first one gave them.
    for (int pass = 0; pass < 2; ++pass) {
        const int digitHeight = LaTime->LineHeight();
        m_layout = quorvane::ArrangeLayout(
            m_layout, m_source.MessageMode(), m_source.MessageText().empty(),
            height() - CueTitleHeight(), digitHeight, PieChart->height());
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
    apply(*m_cueTitle, m_source.MessageFont(installed));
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
    m_screens->ApplyBorder();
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
    // Blackout and the blink's dark half take the title with the rest; its line stays.
    m_cueTitle->SetTextColour(effects.Attention ? alert : m_messageColour);
    m_cueTitle->SetCaption(effects.Hidden ? QString() : m_cueTitleText);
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
    // The cue's title takes a line at the top; the labels share what is below it.
    const int top = CueTitleHeight();
    quorvane::TLabelBands bands = quorvane::DockLabels(m_layout, height() - top);
    bands.Time.Top += top;
    bands.Message.Top += top;
    PlaceLabel(*LaTime, m_layout.Time, bands.Time, width());
    PlaceLabel(*lblMessage, m_layout.Message, bands.Message, width());
    const QRect title(0, 0, width(), top);
    if (m_cueTitle->geometry() != title)
        m_cueTitle->setGeometry(title);
    if (m_cueTitle->isHidden() == (top > 0))
        m_cueTitle->setVisible(top > 0);
    LaTime->UpdateFit();
    lblMessage->UpdateFit();
    m_cueTitle->UpdateFit();
    const QRect pie(kPieLeft, m_layout.PieTop + top, PieChart->width(), PieChart->height());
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
    m_screens->PlaceForShowing(wasHidden);
    // Full screen comes once the window is up in its normal or maximised state, which is the
    // state it goes back to.
    if (wasHidden) {
        // A compositing manager may have come or gone while the window was hidden.
        m_colourKey->Update();
        show();
        FormShow();
    }
    if (m_source.Screens().FullScreen)
        m_screens->EnterFullScreen();
}

void TFmDisplay::ApplyFullScreen() {
    if (!isVisible())
        return;
    m_screens->ApplyFullScreen();
    ArrangeDisplay();
}

bool TFmDisplay::IsFullScreen() const {
    return m_screens->IsFullScreen();
}

bool TFmDisplay::MaximisedState() const {
    return m_screens->MaximisedState();
}

void TFmDisplay::PlaceOnChosenScreen() {
    m_screens->PlaceOnChosenScreen();
}

void TFmDisplay::HideRecordingGeometry() {
    if (!isVisible())
        return;
    RecordGeometry();
    hide();
}

void TFmDisplay::RecordGeometry() {
    m_screens->RecordGeometry();
}

QRect TFmDisplay::OuterBounds() const {
    return m_placement->OuterBounds();
}

void TFmDisplay::LaTimeDblClick() {
    m_screens->ToggleMaximised();
    ArrangeDisplay();
}

bool TFmDisplay::IsMaximised() const {
    return m_screens->IsMaximised();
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

void TFmDisplay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_unaskedState->Shown();
}

void TFmDisplay::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        m_unaskedState->StateChanged();
}

void TFmDisplay::paintEvent(QPaintEvent* /*event*/) {
    // The labels cover the client area in every layout but the one the window is created with;
    // the window's own background shows only in that gap.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
}
