// SPDX-License-Identifier: GPL-3.0-or-later
// The notification-area icon: its six looks and the tooltips that name the host. Each look's
// record is composed once and kept while the host its tooltip names stays the same; the shell
// is called only when the look shown changes.
#pragma once

#include <array>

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
    // The icon and tooltip of a look, its tooltip naming host for the three that name one.
    void SetLook(NOTIFYICONDATA& record, int nLook, const CString& host) const;
    // The record of a look for host, composed when the kept one is not for that host.
    NOTIFYICONDATA& Composed(int nLook, const CString& host);

    struct ComposedLook {
        bool bComposed = false;
        CString strHost;  // the host its tooltip names
        NOTIFYICONDATA record{};
    };
    std::array<ComposedLook, TrayRunning + 1> m_composed;  // by look
    int m_nShownLook = 0;                                  // 0: none yet
    CString m_strShownHost;
    BOOL m_bShown = FALSE;  // what the shell answered for the look shown

    CKeepAliveDlg* m_pOwner;
    HICON m_hTrayStopped;
    HICON m_hTrayRunning;
    HICON m_hTrayNoService;
    HICON m_hTraySending;
    HICON m_hTrayReceiving;
    HICON m_hTrayConnected;
};
