// SPDX-License-Identifier: GPL-3.0-or-later
// The menu resources: the tray menu.
#include <array>

#include "res/resource.h"
#include "winapi/menu_template.h"
#include "winapi/resource_text.h"

namespace {

// Describes the tray menu as constant nested tables and hands them out through one function. The
// items make up a popup and the popup makes up the menu listed under IDR_TRAY_MENU; each array is
// used by the next, so their order of definition must stay.
constexpr std::array kTrayItems{
    MenuItemTemplate{MF_STRING, ID_TRAY_STATUS, RESOURCE_TEXT("Menus", "&Status")},
    MenuItemTemplate{MF_STRING, ID_TRAY_OPTIONS, RESOURCE_TEXT("Menus", "&Options")},
    MenuItemTemplate{MF_STRING, ID_TRAY_HELP, RESOURCE_TEXT("Menus", "&Help")},
    MenuItemTemplate{MF_SEPARATOR, 0, ""},
    MenuItemTemplate{MF_STRING, ID_TRAY_ABOUT, RESOURCE_TEXT("Menus", "&About Tethrin")},
    MenuItemTemplate{MF_SEPARATOR, 0, ""},
    MenuItemTemplate{MF_STRING, ID_TRAY_EXIT, RESOURCE_TEXT("Menus", "E&xit")},
};

constexpr std::array kTrayPopups{MenuPopupTemplate{"Tray", kTrayItems}};

constexpr std::array kMenus{MenuTemplate{IDR_TRAY_MENU, kTrayPopups}};

}  // namespace

// The view covers static storage, so it stays valid for the whole run.
std::span<const MenuTemplate> ApplicationMenuTable() {
    return kMenus;
}
