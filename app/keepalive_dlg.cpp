// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/keepalive_dlg.h"

#include "app/interval.h"
#include "history/history_window.h"
#include "probes/probe_messages.h"
#include "res/resource.h"
#include "services/tag_services.h"
#include "settings/profile_keys.h"
#include "system/control_bus.h"
#include "system/history_file.h"
#include "system/window_on_screen.h"
#include "winapi/tray_shell.h"
#include "winapi/version.h"
#include "winapi/win_app.h"

// Sets up the main window and steers its messages to their handlers. The constructor loads the
// icons, turns the saved interval into milliseconds and creates the window last, when the state it
// draws on is in place. From then on WindowProc is the way in: menu commands, timers, the tray,
// the probes and the history reader reach their handlers through it, and what it doesn't know goes
// on to CDialog. The object lives on the heap and frees itself in PostNcDestroy, which waits on
// the workers' state.
CKeepAliveDlg::CKeepAliveDlg(CWnd* pParent)
    : CDialog(IDD_KEEPALIVE_DIALOG, pParent),
      m_hIconError(LoadIcon(IDI_NO_SERVICE)),
      m_hIconConnected(LoadIcon(IDI_CONNECTED)),
      m_hIconNotSelected(LoadIcon(IDI_STOPPED)),
      m_pTrayIcon(nullptr),
      m_nIntervalTimer(0),
      m_nStartTimer(0),
      m_nIntervalMs(IntervalMs(
          AfxGetApp()->GetProfileInt(kSectionProperties, kKeyInterval, kIntervalDefault))),
      m_nLastOutcome{},
      m_pWorkerThread{},
      m_nBusy{},
      m_bRunning(0),
      m_bNoTray(FALSE),
      m_bHistoryWriteFailed(FALSE) {
    m_hIcon = LoadIcon(IDR_MAINFRAME);
    Create(IDD_KEEPALIVE_DIALOG, pParent);
}

CKeepAliveDlg::~CKeepAliveDlg() {
    // Taken by reference, so that the slot itself is cleared and not a copy of the pointer.
    for (CWinThread*& thread : m_pWorkerThread) {
        delete thread;
        thread = nullptr;
    }
}

void CKeepAliveDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_HOST, m_stHost);
    for (int i = 0; i < kTagServiceCount; ++i) {
        DDX_Control(pDX, kTagServices[i].statusIconId, m_stStatusIcon[i]);
        DDX_Control(pDX, kTagServices[i].statusLineId, m_stStatus[i]);
    }
}

BOOL CKeepAliveDlg::IsWindows95() const {
    const DWORD version = GetVersion();
    // The top bit marks the Windows 95 family and the low byte holds the major version: 0x80000004
    // gives TRUE, 0x00000004 FALSE.
    return (version & 0x80000000u) != 0 && (version & 0xFFu) >= 4 ? TRUE : FALSE;
}

void CKeepAliveDlg::PostNcDestroy() {
    // A worker that could not be ended may still write its busy flag under its lock: the window
    // then stays for the moments left before the process ends.
    if (AllWorkersEnded()) {
        // No member may be touched after this.
        delete this;
    }
}

LRESULT CKeepAliveDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // The command's number is in the low word alone; comparing all of wParam would miss a
            // command that carries a notification code in the high word.
            switch (LOWORD(static_cast<LPARAM>(wParam))) {
                case ID_TRAY_EXIT:
                    OnExit();
                    return 0;
                case ID_TRAY_STATUS:
                    OnStatus();
                    return 0;
                case ID_TRAY_OPTIONS:
                    OnOptions();
                    return 0;
                case ID_TRAY_ABOUT:
                    OnAbout();
                    return 0;
                case ID_TRAY_HELP:
                    OnHelpContents();
                    return 0;
                case ID_HELP:
                    AfxGetApp()->OnHelp();
                    return 0;
                default:
                    break;
            }
            break;
        case WM_TIMER:
            OnTimer(static_cast<UINT>(wParam));
            return 0;
        case WM_SYSCOMMAND:
            OnSysCommand(static_cast<UINT>(wParam), lParam);
            return 0;
        case WM_TRAYICON:
            return OnTrayNotify(wParam, lParam);
        case WM_TRAYHOSTCHANGED:
            return OnTrayHostChanged(wParam, lParam);
        case WM_PROBE_ACTIVITY:
            return OnProbeActivity(wParam, lParam);
        case WM_PROBE_RESULT:
            return OnProbeResult(wParam, lParam);
        // Posted from the history's reading thread, so that the rows are joined to the history on
        // the window's own thread.
        case WM_HISTORY_READ:
            OnHistoryRead();
            return 0;
        default:
            break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
