// Shell_NotifyIcon: the program's icons in the desktop's notification area. The shell keeps each
// icon's record and hands the desktop (a backend: QSystemTrayIcon, or a recorder in tests) only
// changes of what it shows, at most one per frame of the display, the newest always within that.
// Mouse input on an icon comes back as the record's callback message posted to its window, with
// wParam the icon's id and lParam the mouse message.
#pragma once

#include <chrono>
#include <vector>

#include "system/change_throttle.h"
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

struct TrayIconKey {
    HWND hWnd;
    UINT uID;
    friend bool operator==(const TrayIconKey&, const TrayIconKey&) = default;
    friend bool operator<(const TrayIconKey& a, const TrayIconKey& b) {
        return a.hWnd.id != b.hWnd.id ? a.hWnd.id < b.hWnd.id : a.uID < b.uID;
    }
};

struct TrayMenuItem {
    UINT id;  // 0 for a separator
    CString text;
    friend bool operator==(const TrayMenuItem&, const TrayMenuItem&) = default;
};

// The desktop's side of the notification area.
class TrayBackend {
public:
    virtual ~TrayBackend() = default;
    // False when the desktop has no notification area now; the icon still shows once it has, and
    // the backend then calls TrayHostChanged.
    virtual bool Add(TrayIconKey key, const TrayLook& look) = 0;
    virtual void Change(TrayIconKey key, const TrayLook& look) = 0;
    virtual void Remove(TrayIconKey key) = 0;
    // The menu a desktop that draws it itself shows for the icon.
    virtual void SetMenu(TrayIconKey key, const std::vector<TrayMenuItem>& items) = 0;
    // The shortest time between two changes passed on.
    virtual std::chrono::nanoseconds ChangePeriod() const = 0;
};

// Main thread. Null puts back the default (QSystemTrayIcon). Icons shown by the backend before
// are removed from it and forgotten. Returns the backend that was in place (null for the default).
TrayBackend* SetTrayBackend(TrayBackend* backend);

// Called by a backend: mouse input on the icon, posted to its window as the callback message.
void TrayIconMouse(TrayIconKey key, UINT mouseMessage);
// Called by a backend: an item chosen in the menu the desktop drew, posted as WM_COMMAND.
void TrayIconMenuChoice(TrayIconKey key, UINT id);
// Called by a backend when the desktop gains or loses its notification area.
void TrayHostChanged(bool available);
