// SPDX-License-Identifier: GPL-3.0-or-later
// The menu exported for desktops that draw it: popped up as Qt's X11 tray does on a right press,
// it never shows, so the program's own menu is the only one; its items still act.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include "system/desktop_tray.h"
#include "tests/support/process_events.h"

namespace {

TEST(ExportedTrayMenu, APopupNeverShowsButItsItemsStillAct) {
    ExportedTrayMenu menu;
    int triggered = 0;
    QObject::connect(menu.addAction("Exit"), &QAction::triggered, [&triggered] { ++triggered; });
    menu.popup(QPoint(10, 10));
    ProcessEventsFor(std::chrono::milliseconds(20));
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    menu.show();
    EXPECT_FALSE(menu.isVisible());
    menu.actions()[0]->trigger();
    EXPECT_EQ(triggered, 1);
}

}  // namespace
