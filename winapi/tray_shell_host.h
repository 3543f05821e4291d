// SPDX-License-Identifier: GPL-3.0-or-later
// What the notification area's shell (winapi/tray_shell.h) stands on: the desktop's side of the
// notification area and the clock the shell holds looks back by, handed to it by whoever runs
// the application (AfxWinMain the desktop's own, a test a recorder); and the calls by which a
// desktop reports clicks, menu choices and its tray host's coming and going.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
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

// While one lives, Shell_NotifyIcon shows the icons through `backend` and holds their looks back
// by `clock`. Main thread. One made while another lives stands in for it until it goes; each
// keeps icons of its own, and those it still shows when it goes are removed from its backend.
class TrayShellHost {
public:
    TrayShellHost(TrayBackend& backend, TrayClock& clock);
    ~TrayShellHost();
    TrayShellHost(const TrayShellHost&) = delete;
    TrayShellHost& operator=(const TrayShellHost&) = delete;

    struct Shell;  // its icons, their records and what they stand on, in tray_shell.cpp

private:
    std::unique_ptr<Shell> m_shell;
    Shell* m_pPrevious;
};

// The desktop's own notification area (system/desktop_tray.h), once the QApplication is there.
std::unique_ptr<TrayBackend> MakeDesktopTrayBackend();
// The steady clock, waking the shell with Qt timers; gone before the QApplication.
std::unique_ptr<TrayClock> MakeSteadyTrayClock();

// Called by a backend: mouse input on the icon, posted to its window as the callback message.
void TrayIconMouse(TrayIconKey key, UINT mouseMessage);
// Called by a backend: an item chosen in the menu the desktop drew, posted as WM_COMMAND.
void TrayIconMenuChoice(TrayIconKey key, UINT id);
// Called by a backend when the desktop gains or loses its notification area.
void TrayHostChanged(bool available);
