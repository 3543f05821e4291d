// SPDX-License-Identifier: GPL-3.0-or-later
// CMenu: menus loaded from the application's menu resources or built by AppendMenu, and popped
// up at a screen point; the chosen item reaches the owner window as WM_COMMAND with its id.
#pragma once

#include <memory>
#include <vector>

#include "winapi/menu_template.h"
#include "winapi/string_table.h"
#include "winapi/win_types.h"

class CWnd;

inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
// Returns the chosen id (0 for none) instead of posting it.
inline constexpr UINT TPM_RETURNCMD = 0x0100;

class CMenu {
public:
    struct Item {
        UINT flags;
        UINT id;
        CString text;
        std::unique_ptr<CMenu> popup;  // for MF_POPUP
    };

    CMenu() = default;
    // Destroys the menu it holds, as DestroyMenu does.
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // FALSE when this object holds a menu already or there is no such resource.
    BOOL LoadMenu(UINT nIDResource);
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();
    bool IsMenu() const { return m_bExists; }

    // Null when the item at nPos is no popup. The popup belongs to this menu.
    CMenu* GetSubMenu(int nPos) const;
    // MF_STRING with an id and a text, or MF_SEPARATOR.
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, const char* lpszNewItem = nullptr);
    int GetMenuItemCount() const;
    const std::vector<Item>& Items() const { return m_items; }

    // Runs the popup at (x, y) on the main thread until an item is chosen or the menu is left;
    // a choice is posted to pWnd as WM_COMMAND with the item's id (or, with TPM_RETURNCMD,
    // returned). FALSE when there is nothing to show or no owner.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, const RECT* lpRect = nullptr);

private:
    bool m_bExists = false;
    std::vector<Item> m_items;
};

// The screen position of the pointer, as far as the program knows it (system/pointer_position.h).
BOOL GetCursorPos(POINT* lpPoint);
