// SPDX-License-Identifier: GPL-3.0-or-later
// Where the pointer is, as far as the program can know. Qt follows the pointer itself, but a tray
// host that asks for the icon's menu gives the point it was asked at, which Qt may never have
// seen: that point stands for the pointer until the pointer is seen to move.
#pragma once

#include <QPoint>

QPoint PointerPosition();
// A point the desktop gave for the pointer.
void PointerReportedAt(QPoint at);
