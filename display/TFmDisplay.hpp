// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DisplayLayout.hpp"
#include "DisplaySource.hpp"
#include "EngineInterfaces.hpp"

#include <QColor>
#include <QRect>
#include <QWidget>
#include <memory>

class TColourKey;
class TLabelDrag;
class TScreenPlacement;
class TUnaskedStateGuard;
class TDisplayLabel;
class TWindowPlacement;
class TVrPercentPie;

// The audience-facing window: the time in large digits, an optional message and the time pie.
// It keeps no state of its own and decides nothing: it shows what the engine says through
// IDisplaySource, and keeps the record of its bounds that the control window saves. The engine
// drives it through IDisplayView; the control window shows, hides and closes it through the
// methods below. UI thread only.
//
// It lays its captions out itself; the colour key, where the window stands and in which state
// (maximised, full screen, on which screen), the guard against the window manager's own states
// and dragging by the labels are parts of it that it owns.
//
// It is a tool window, so it has no taskbar entry of its own, and it is translucent from the
// start, so that the colour key can be switched on and off without re-creating the native window.
class TFmDisplay : public QWidget, public quorvane::IDisplayView {
    Q_OBJECT
public:
    TFmDisplay(quorvane::IDisplaySource& source, quorvane::TDisplayGeometry& geometry);
    ~TFmDisplay() override;

    // The controls, owned by the window, in the order they are painted: the pie lies on top.
    TDisplayLabel* const LaTime;
    TDisplayLabel* const lblMessage;
    TVrPercentPie* const PieChart;

    // IDisplayView
    bool IsVisible() const override;
    void RefreshDisplay() override;
    void SetTimeText(const std::string& text) override;
    void SetTextColour(quorvane::Colour colour) override;
    void SetMessageCaption(const std::string& text) override;
    void SetMessageColour(quorvane::Colour colour) override;
    void ShowMessageText() override;
    void SetBackColour(quorvane::Colour colour, bool transparent) override;
    void ArrangeDisplay() override;
    void ApplyDisplayFonts() override;
    void RefreshTimePie() override;
    // cbBorderlessClick: the border follows "Borderless Window" while the window is normal.
    void ApplyBorder() override;
    void ApplyOperatorEffects() override;
    // The line above the time with the current cue's title, in the message's font and colour;
    // an empty title takes the line away.
    void SetCueTitle(const QString& title);
    TDisplayLabel* CueTitleLabel() const { return m_cueTitle; }
    // "Fit Time To Window" and "Fit Message To Window": the labels' text follows their size, or
    // keeps the size set in points.
    void ApplyFitting();

    // ShowDisplayWindow(true): shows the window with the bounds of DisplayGeometry, maximised
    // and borderless when it says Maximised. Coming out of hiding, it re-applies the counter
    // state, refreshes the texts and applies the fonts.
    void ShowWithGeometry();
    // ShowDisplayWindow(false): a visible window records its bounds, whatever its state, and hides.
    void HideRecordingGeometry();
    // Copies the window's outer bounds into DisplayGeometry (also for the control window's close).
    void RecordGeometry();
    // The maximise/restore toggle of a double-click on either label.
    void LaTimeDblClick();
    // Whether the window is maximised: the program's own state, which the window manager may not
    // know of.
    bool IsMaximised() const;
    // The window's bounds with the window manager's frame.
    QRect OuterBounds() const;
    // Whether pixels of the key colour are see-through at the moment, by their alpha (with a
    // compositing manager) or by the window's shape (without one).
    bool ColourKeyActive() const;
    bool ColourKeyShaped() const;
    // How often the shape was built since the window was made.
    int ShapeRebuilds() const;

    // "Full Screen": the window covers the chosen screen, or the one it is on, above panels and
    // without border; turned off, it goes back exactly to the bounds and state it had before.
    // A hidden window takes it when it is next shown.
    void ApplyFullScreen();
    bool IsFullScreen() const;
    // "Display Screen": a visible window moves to the chosen screen, centred with its size, or
    // maximised or full screen there as it is. Nothing happens while no such screen is connected.
    void PlaceOnChosenScreen();
    // Whether the window counts as maximised for the settings: in full screen, the state it goes
    // back to.
    bool MaximisedState() const;

signals:
    // A close request (Alt+F4, the window manager) does not close this window: the control
    // window closes instead, which ends the program.
    void CloseRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FormShow();
    void ApplyLayout();
    // The height of the cue title's line; 0 without a title.
    int CueTitleHeight() const;
    void SetLabelFits();
    void UpdateTimePie(bool needsTimeText);
    // What the state shows goes through these, so that blackout and attention can stand over it.
    void ShowTimeCaption(const QString& caption);
    void ShowMessageCaption(const QString& caption);
    void PresentCaptions();

    quorvane::IDisplaySource& m_source;
    quorvane::TDisplayLayout m_layout;
    TDisplayLabel* m_cueTitle = nullptr;
    QString m_cueTitleText;
    // What the engine last asked the labels to show.
    QString m_timeCaption = QStringLiteral("00:00:00");
    QString m_messageCaption = QStringLiteral("Message");
    QColor m_timeColour = QColor(0, 128, 0);
    QColor m_messageColour = QColor(128, 0, 128);
    bool m_dark = false;

    const std::unique_ptr<TColourKey> m_colourKey;

    TWindowPlacement* const m_placement;
    const std::unique_ptr<TScreenPlacement> m_screens;
    const std::unique_ptr<TUnaskedStateGuard> m_unaskedState;
    const std::unique_ptr<TLabelDrag> m_labelDrag;
};
