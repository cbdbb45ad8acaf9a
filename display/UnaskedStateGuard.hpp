// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

class QWidget;
class TScreenPlacement;
class TWindowPlacement;

// Keeps the window manager from minimising, maximising or making full screen the display window
// on its own (its title bar, its keys, a task bar): where the manager honours the window's type
// it is not offered to, and where it does not, what it did is undone. UI thread only.
class TUnaskedStateGuard : public QObject {
    Q_OBJECT
public:
    // `screens` says whether the program itself asked for full screen.
    TUnaskedStateGuard(QWidget& window, TWindowPlacement& placement,
                       const TScreenPlacement& screens);

    // From the window's show event, before the window is mapped.
    void Shown();
    // From the window's change of state; looks at the state once the change is done.
    void StateChanged();

private:
    void UndoUnaskedState();

    QWidget& m_window;
    TWindowPlacement& m_placement;
    const TScreenPlacement& m_screens;
};
