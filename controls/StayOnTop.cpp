#include "StayOnTop.hpp"

#include <QWidget>
#include <QWindow>

bool SetWindowFlagInPlace(QWidget& window, Qt::WindowType flag, bool on) {
    const Qt::WindowFlags current = window.windowFlags();
    Qt::WindowFlags wanted = current;
    wanted.setFlag(flag, on);
    if (wanted == current)
        return false;
    QWindow* handle = window.windowHandle();
    if (handle && window.testAttribute(Qt::WA_WState_Created)) {
        // QWidget::setWindowFlags would re-parent the widget, which hides it.
        window.overrideWindowFlags(wanted);
        handle->setFlags(wanted);
    } else {
        // Taken as they are at creation: QWidget::setWindowFlags would add flags of its own
        // choosing (a system menu to a window with a close button).
        window.overrideWindowFlags(wanted);
    }
    return true;
}

bool ApplyStayOnTop(QWidget& window, bool onTop) {
    return SetWindowFlagInPlace(window, Qt::WindowStaysOnTopHint, onTop);
}
