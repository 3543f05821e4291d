// SPDX-License-Identifier: GPL-3.0-or-later
// Bringing a window to the front with the focus, where the desktop lets a client ask: Wayland
// lets no client raise or activate itself, and offscreen has nothing to raise, and both say so on
// every attempt. Needs the QApplication.
#pragma once

class QWidget;

void RaiseWindow(QWidget* window);
