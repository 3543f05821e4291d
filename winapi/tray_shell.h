// SPDX-License-Identifier: GPL-3.0-or-later
// Shell_NotifyIcon: the program's icons in the desktop's notification area. The shell keeps each
// icon's record and hands the desktop (system/desktop_tray.h, or a recorder in tests) only
// changes of what it shows, at most once per period of the desktop's (five a second), the newest
// always within one.
// Mouse input on an icon comes back as the record's callback message posted to its window, with
// wParam the icon's id and lParam the mouse message.
#pragma once

#include "winapi/icon.h"
#include "winapi/string_table.h"
#include "winapi/win_types.h"

inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_MODIFY = 1;
inline constexpr DWORD NIM_DELETE = 2;

inline constexpr UINT NIF_MESSAGE = 0x1;
inline constexpr UINT NIF_ICON = 0x2;
inline constexpr UINT NIF_TIP = 0x4;

// Posted to the window of every icon when the desktop gains a notification area (wParam TRUE) or
// loses it (FALSE). An icon whose add answered FALSE is shown again by then.
inline constexpr UINT WM_TRAYHOSTCHANGED = 0xC000;

struct NOTIFYICONDATA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;  // which of the three fields below count
    UINT uCallbackMessage;
    HICON hIcon;
    char szTip[64];  // zero-terminated
};

// Main thread. NIM_ADD fails for an icon that exists, NIM_MODIFY and NIM_DELETE for one that
// does not, every call for a record whose cbSize is not this record's size. An add the desktop
// cannot show yet (no notification area) answers FALSE but stays: it shows up when one appears.
BOOL Shell_NotifyIcon(DWORD dwMessage, NOTIFYICONDATA* pnid);

// Desktops that draw an icon's menu themselves (StatusNotifierItem hosts) must have it before any
// click: this names the popup they show for icon (hWnd, uID), popup nPos of menu resource
// nIDResource. A choice reaches hWnd as WM_COMMAND with the item's id, as one from TrackPopupMenu
// does. Where the program draws its own menu (the X11 tray), it goes unused.
BOOL Shell_SetNotifyIconMenu(HWND hWnd, UINT uID, UINT nIDResource, int nPos);
