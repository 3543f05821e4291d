// SPDX-License-Identifier: GPL-3.0-or-later
// What a notification-area icon shows: its picture and its tooltip; and one entry of the menu a
// desktop draws for it.
#pragma once

#include <string>

class QIcon;

struct TrayLook {
    const QIcon* icon = nullptr;
    std::string tip;
    friend bool operator==(const TrayLook&, const TrayLook&) = default;
};

struct TrayMenuItem {
    unsigned id;  // 0 for a separator
    std::string text;
    friend bool operator==(const TrayMenuItem&, const TrayMenuItem&) = default;
};
