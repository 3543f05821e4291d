// SPDX-License-Identifier: GPL-3.0-or-later
// The menu resources: the tray menu.
#include <array>

#include "res/resource.h"
#include "winapi/menu_template.h"

namespace {

// Builds the tray menu from the inside out: items go into one popup, the popup into the menu
// IDR_TRAY_MENU, and ApplicationMenuTable returns a view of that table. Separators have id 0 and
// no text, as they send no command.
constexpr std::array kTrayItems{
    MenuItemTemplate{MF_STRING, ID_TRAY_STATUS, "Status"},
    MenuItemTemplate{MF_STRING, ID_TRAY_OPTIONS, "Options"},
    MenuItemTemplate{MF_STRING, ID_TRAY_HELP, "Help"},
    MenuItemTemplate{MF_SEPARATOR, 0, ""},
    MenuItemTemplate{MF_STRING, ID_TRAY_ABOUT, "About Tethrin"},
    MenuItemTemplate{MF_SEPARATOR, 0, ""},
    MenuItemTemplate{MF_STRING, ID_TRAY_EXIT, "Exit"},
};

constexpr std::array kTrayPopups{MenuPopupTemplate{"Tray", kTrayItems}};

constexpr std::array kMenus{MenuTemplate{IDR_TRAY_MENU, kTrayPopups}};

}  // namespace

std::span<const MenuTemplate> ApplicationMenuTable() {
    return kMenus;
}
