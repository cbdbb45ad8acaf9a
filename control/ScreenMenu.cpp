// SPDX-License-Identifier: GPL-3.0-or-later

#include "ScreenMenu.hpp"

#include "ScreenChoice.hpp"
#include "TBinder.hpp"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

namespace {

// The menu keeps one group for its items: clear() deletes the items but not the group, and a
// group made at each opening would pile up for as long as the program runs.
QActionGroup* ItemGroup(QMenu& menu) {
    // Only the menu's direct children are searched. The first opening makes the group and later
    // openings find it, so each refill reuses the one group.
    auto* group = menu.findChild<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly);
    return group ? group : new QActionGroup(&menu);
}

void FillScreens(QMenu& menu, quorvane::TTextEdit& displayScreen) {
    // Deleting the old items also ends their triggered connections, since each item is the sender
    // of its own.
    menu.clear();
    const QString chosen = QString::fromStdString(displayScreen.Text());
    QActionGroup* group = ItemGroup(menu);
    const auto add = [&](const QString& caption, const QString& name, const char* objectName) {
        QAction* item = menu.addAction(caption);
        item->setObjectName(QLatin1String(objectName));
        // The item's data is the screen's name. "As Placed" has an empty name, which matches an
        // empty chosen text, so it is the checked item when no screen is chosen.
        item->setData(name);
        item->setCheckable(true);
        item->setChecked(name == chosen);
        group->addAction(item);
        // The name is copied into the slot, so the slot does not depend on the loop's QScreen
        // pointer after the loop ends.
        QObject::connect(item, &QAction::triggered, &menu,
                         [&displayScreen, name] { displayScreen.SetText(name.toStdString()); });
    };
    add(QObject::tr("As Placed"), QString(), "MnScreenAsPlaced");
    // An empty choice is already shown by "As Placed", so it never needs an extra item.
    bool chosenListed = chosen.isEmpty();
    for (QScreen* screen : QGuiApplication::screens()) {
        add(quorvane::ScreenCaption(screen->name(), screen->size()), screen->name(), "MnScreen");
        chosenListed = chosenListed || screen->name() == chosen;
    }
    // With "DP-2" chosen and only "eDP-1" connected, a third item "DP-2 (not connected)" is added
    // and checked, and choosing it keeps the same name.
    if (!chosenListed)
        add(QObject::tr("%1 (not connected)").arg(chosen), chosen, "MnScreen");
}

} // namespace

QAction* AddScreenItems(QMenu& view, const TBinder& binder, quorvane::TTextEdit& displayScreen,
                        quorvane::TCheck& fullScreen) {
    QMenu* screens = view.addMenu(QObject::tr("Display Screen"));
    screens->setObjectName(QStringLiteral("MnDisplayScreen"));
    FillScreens(*screens, displayScreen);
    // The fill above gives the submenu its items before the first opening; this refill runs before
    // every later one.
    QObject::connect(screens, &QMenu::aboutToShow, screens,
                     [screens, &displayScreen] { FillScreens(*screens, displayScreen); });

    QAction* full = view.addAction(QObject::tr("Full Screen"));
    full->setObjectName(QStringLiteral("MnFullScreen"));
    full->setShortcut(QKeySequence(Qt::Key_F11));
    // An application-wide shortcut lets F11 work while the display window, not the control window,
    // has the focus.
    full->setShortcutContext(Qt::ApplicationShortcut);
    binder.CheckItem(full, fullScreen);
    return full;
}
