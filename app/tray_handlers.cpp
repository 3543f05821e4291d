// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon's handlers: the left press toggles the service, the right press opens the tray
// menu, and the probes' activity shows in the icon.
#include "app/keepalive_dlg.h"
#include "app/tray_icon.h"
#include "probes/probe_messages.h"
#include "res/resource.h"
#include "winapi/menu.h"
#include "winapi/message_box.h"

void CKeepAliveDlg::UpdateTrayIcon(int nState) {
    if (m_pTrayIcon != nullptr) {
        m_pTrayIcon->Update(nState);
    }
}

LRESULT CKeepAliveDlg::OnTrayNotify(WPARAM, LPARAM lParam) {
    switch (static_cast<UINT>(lParam)) {
        case WM_LBUTTONDOWN:
            if (m_bRunning != 0) {
                StopService();
            } else {
                StartService();
            }
            break;
        case WM_RBUTTONDOWN: {
            POINT point;
            GetCursorPos(&point);
            ShowTrayMenu(point.x, point.y);
            break;
        }
        default:
            // Releases, moves and the second press of a double click change nothing.
            break;
    }
    return 0;
}

LRESULT CKeepAliveDlg::OnProbeActivity(WPARAM wParam, LPARAM) {
    if (wParam == PROBE_SENDING) {
        UpdateTrayIcon(TraySending);
    } else if (wParam == PROBE_RECEIVING) {
        UpdateTrayIcon(TrayReceiving);
    }
    return 0;
}

void CKeepAliveDlg::StartService() {
    m_bRunning = 1;
    if (m_nIntervalTimer == 0 && !ArmServiceTimers()) {
        // Without the interval timer the service would claim to run and never probe again.
        if (m_nStartTimer != 0) {
            KillTimer(kStartTimer);
            m_nStartTimer = 0;
        }
        m_bRunning = 0;
        AfxMessageBox(IDS_NO_TIMERS, MB_OK);
        return;
    }
    m_linkNotices.Reset();
    UpdateTrayIcon(TrayRunning);
    PublishCopyState();
}

void CKeepAliveDlg::StopService() {
    m_bRunning = 0;
    // A link said to be down is no longer watched: its notice would stay on screen for good.
    m_linkNotices.Reset();
    if (KillIntervalTimer()) {
        UpdateTrayIcon(TrayStopped);
    }
    PublishCopyState();
}

void CKeepAliveDlg::ShowTrayMenu(int x, int y) {
    SetForegroundWindow();
    CMenu menu;
    if (!menu.LoadMenu(IDR_TRAY_MENU)) {
        return;
    }
    CMenu* popup = menu.GetSubMenu(0);
    if (popup == nullptr) {
        return;
    }
    // The main window is top-level: it owns the menu itself.
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, this);
}
