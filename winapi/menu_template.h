// SPDX-License-Identifier: GPL-3.0-or-later
// Menu resources: a menu bar's popups and their items, as data the application supplies
// (ApplicationMenuTable).
#pragma once

#include <span>

#include "winapi/win_types.h"

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_SEPARATOR = 0x0800;

struct MenuItemTemplate {
    UINT flags;        // MF_STRING or MF_SEPARATOR
    UINT id;           // the command a choice sends; 0 for a separator
    const char* text;  // "" for a separator
};

struct MenuPopupTemplate {
    const char* text;
    std::span<const MenuItemTemplate> items;
};

struct MenuTemplate {
    UINT id;
    std::span<const MenuPopupTemplate> popups;
};

// Defined by the application's resources.
std::span<const MenuTemplate> ApplicationMenuTable();

// Null for an id the table does not hold.
const MenuTemplate* FindMenuTemplate(UINT id);
