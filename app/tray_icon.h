// SPDX-License-Identifier: GPL-3.0-or-later
// The notification-area icon: its six looks and the tooltips that name the host.
#pragma once

#include "winapi/tray_shell.h"
#include "winapi/wnd.h"

class CKeepAliveDlg;

// The looks Update selects.
enum TrayState : int {
    TraySending = 1,
    TrayReceiving = 2,
    TrayConnected = 3,
    TrayNoService = 4,
    TrayStopped = 6,
    TrayRunning = 7,
};

// What Add takes.
inline constexpr int kTrayAddStopped = 8;
inline constexpr int kTrayAddRunning = 9;

// The program's one icon.
inline constexpr UINT TRAY_ICON_ID = 0x7F05;

// A plain object: it never creates a window of its own.
class CTrayIcon : public CWnd {
public:
    explicit CTrayIcon(CKeepAliveDlg* pOwner);

    BOOL Add(int nCode);
    BOOL Update(int nState);
    void Remove();

private:
    // The record every call passes: the owner's window and the callback message.
    NOTIFYICONDATA Record(UINT uFlags) const;
    // The icon and tooltip of a look; the host is read now for the three that name it.
    void SetLook(NOTIFYICONDATA& record, int nState) const;

    CKeepAliveDlg* m_pOwner;
    HICON m_hTrayStopped;
    HICON m_hTrayRunning;
    HICON m_hTrayNoService;
    HICON m_hTraySending;
    HICON m_hTrayReceiving;
    HICON m_hTrayConnected;
};
