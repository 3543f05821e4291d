// SPDX-License-Identifier: GPL-3.0-or-later
// Tests only: the desktop's side of the notification area, replaceable by a recorder, and the
// calls by which a desktop reports clicks, menu choices and its tray host's coming and going.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "system/tray_look.h"
#include "winapi/win_types.h"

struct TrayIconKey {
    HWND hWnd;
    UINT uID;
    friend bool operator==(const TrayIconKey&, const TrayIconKey&) = default;
    friend bool operator<(const TrayIconKey& a, const TrayIconKey& b) {
        return a.hWnd.id != b.hWnd.id ? a.hWnd.id < b.hWnd.id : a.uID < b.uID;
    }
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

// The time the shell holds looks back by, and the wake-up that passes a held look when it is due:
// the steady clock and a Qt timer, or a clock a test drives itself.
class TrayClock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    virtual ~TrayClock() = default;
    virtual time_point Now() const = 0;
    // `due` is to run once, at `at` or as soon after as the clock gets there, in place of what
    // was set for the icon before.
    virtual void WakeAt(TrayIconKey key, time_point at, std::function<void()> due) = 0;
    virtual void Cancel(TrayIconKey key) = 0;
};

// Main thread, while the shell has no icons. Null puts back the steady clock. Returns the clock
// that was in place (null for the steady clock).
TrayClock* SetTrayClock(TrayClock* clock);

// Main thread. Null puts back the desktop's own (system/desktop_tray.h). Icons shown by the backend
// before are removed from it and forgotten. Returns the backend that was in place (null for the
// default).
TrayBackend* SetTrayBackend(TrayBackend* backend);

// Called by a backend: mouse input on the icon, posted to its window as the callback message.
void TrayIconMouse(TrayIconKey key, UINT mouseMessage);
// Called by a backend: an item chosen in the menu the desktop drew, posted as WM_COMMAND.
void TrayIconMenuChoice(TrayIconKey key, UINT id);
// Called by a backend when the desktop gains or loses its notification area.
void TrayHostChanged(bool available);
