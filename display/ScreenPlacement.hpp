// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DesktopEvents.hpp"

#include <QObject>
#include <QRect>
#include <functional>
#include <optional>

class QScreen;
class QTimer;
class QWidget;
class TWindowPlacement;

namespace quorvane {
class IDisplaySource;
struct TDisplayGeometry;
} // namespace quorvane

// Where the display window stands and in which state the program put it: its normal bounds (the
// record of which it keeps in DisplayGeometry), maximised by the program itself, or full screen;
// and on which screen, the chosen one wherever it is connected. The window manager's own states
// are not its business: the program's state is kept here, whatever the manager shows.
// UI thread only.
class TScreenPlacement : public QObject {
    Q_OBJECT
public:
    // `arrange` lays the window's contents out again once full screen has been granted.
    TScreenPlacement(QWidget& window, TWindowPlacement& placement,
                     quorvane::TDisplayGeometry& geometry, quorvane::IDisplaySource& source,
                     std::function<void()> arrange);
    ~TScreenPlacement() override;

    // Puts the window, shown or about to be shown, at the bounds of DisplayGeometry (on the
    // chosen screen if there is one), maximised when it says Maximised. Full screen is not
    // entered here: it comes once the window is up in the state it goes back to.
    void PlaceForShowing(bool wasHidden);
    // Copies the window's outer bounds into DisplayGeometry; in full screen, those it goes back to.
    void RecordGeometry();

    // The maximise/restore toggle; out of full screen it goes back to where the window was.
    void ToggleMaximised();
    bool IsMaximised() const { return m_maximised; }
    // Neither maximised nor full screen, by the program or by the window manager.
    bool IsNormalState() const;
    // Whether the window counts as maximised for the settings: in full screen, the state it goes
    // back to.
    bool MaximisedState() const;
    // The border follows "Borderless Window" while the window is normal.
    void ApplyBorder();

    // Follows "Full Screen": covers the chosen screen, or the one the window is on, or goes back
    // exactly to the bounds and state it had before.
    void ApplyFullScreen();
    void EnterFullScreen();
    void LeaveFullScreen();
    bool IsFullScreen() const;
    // Full screen, or on its way there.
    bool InFullScreen() const;

    // A visible window moves to the chosen screen, centred with its size, or maximised or full
    // screen there as it is. Nothing happens while no such screen is connected.
    void PlaceOnChosenScreen();

private:
    void RequestFullScreen();
    QScreen* ChosenScreen() const;
    void Maximise();
    void Restore(const QRect& outer);
    // Returns whether the border changed.
    bool SetBorderless(bool borderless);

    QWidget& m_window;
    TWindowPlacement& m_placement;
    quorvane::TDisplayGeometry& m_geometry;
    quorvane::IDisplaySource& m_source;
    std::function<void()> m_arrange;
    // Whether the program maximised the window; the window manager's own states are undone.
    bool m_maximised = false;

    // What full screen goes back to: maximised, or these outer bounds in the normal state.
    struct TBeforeFullScreen {
        bool Maximised = false;
        QRect Outer;
    };
    std::optional<TBeforeFullScreen> m_beforeFullScreen;
    // Runs while full screen waits for the window manager to allow it; the manager's statement
    // of what it allows ends the wait.
    QTimer* const m_fullScreenWait;
    TDesktopSubscription m_fullScreenAllowed;
};
