// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/window_raise.h"

#include <QGuiApplication>
#include <QWidget>

// The platform's name is matched by prefix, so "wayland-egl" is left alone too; elsewhere window
// must not be null.
void RaiseWindow(QWidget* window) {
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && !platform.startsWith(QLatin1String("wayland"))) {
        window->raise();
        window->activateWindow();
    }
}
