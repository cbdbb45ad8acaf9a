// SPDX-License-Identifier: GPL-3.0-or-later

#include "RepaintNow.hpp"

#include <QCoreApplication>
#include <QEvent>

namespace quorvane {

void RepaintWindowsNow() {
    // Layouts first, so that the paint sees the labels where their new texts put them. Widgets ask
    // for a paint by a posted update request; delivering only those (and the layouts) paints and
    // flushes every window without dispatching anything else that is waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

} // namespace quorvane
