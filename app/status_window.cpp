// SPDX-License-Identifier: GPL-3.0-or-later
// What the status window shows of the probes' results, and the Status command that shows it.
#include <chrono>

#include "app/keepalive_dlg.h"
#include "app/tray_icon.h"
#include "probes/response_times.h"
#include "res/resource.h"
#include "services/tag_services.h"
#include "settings/profile_keys.h"
#include "settings/service_selection.h"
#include "status_texts/status_lines.h"
#include "winapi/win_app.h"

void CKeepAliveDlg::ShowHostLine() {
    m_stHost.SetWindowText(HostLine(
        AfxGetApp()->GetProfileString(kSectionProperties, kKeyDefaultHost, HostDefault().c_str())));
}

LRESULT CKeepAliveDlg::OnProbeResult(WPARAM wParam, LPARAM lParam) {
    ShowHostLine();
    if (wParam < kTagServiceCount) {
        const int service = static_cast<int>(wParam);
        m_nLastOutcome[service] = LOWORD(lParam);
        const int errorCode = HIWORD(lParam);
        if (errorCode == 0) {
            m_stStatusIcon[service].SetIcon(m_hIconConnected);
            m_stStatus[service].SetWindowText(ConnectedLine(service));
        } else {
            m_stStatusIcon[service].SetIcon(m_hIconError);
            m_stStatus[service].SetWindowText(ErrorLine(service, errorCode));
        }
        const std::optional<ResponseTime> time = TakeResponseTime(static_cast<TagService>(service));
        m_lastResult[service] = lParam;
        m_lastTime[service] = time;
        RecordInHistory(service, lParam, time);
        // A probe that was under way when the service stopped tells nothing.
        if (m_bRunning != 0) {
            m_linkNotices.OnResult(service, LOWORD(lParam), errorCode, SelectedForProbing(),
                                   std::chrono::steady_clock::now());
        }
    }
    bool anyCompleted = false;
    for (int outcome : m_nLastOutcome) {
        anyCompleted = anyCompleted || outcome == 1;
    }
    UpdateTrayIcon(anyCompleted ? TrayConnected : TrayNoService);
    PublishCopyState();
    return 0;
}

void CKeepAliveDlg::RefreshStatus() {
    ShowHostLine();
    const CString notSelected = LoadString(IDS_SERVICE_NOT_SELECTED);
    for (int i = 0; i < kTagServiceCount; ++i) {
        // Any value but 0 counts as selected here, and the line keeps its last result.
        if (AfxGetApp()->GetProfileInt(kSectionAdvanced, kTagServices[i].profileKey,
                                       kTagServices[i].selectedByDefault) == 0) {
            m_stStatusIcon[i].SetIcon(m_hIconNotSelected);
            m_stStatus[i].SetWindowText(NotSelectedLine(i, notSelected));
        }
    }
    PublishCopyState();
}

void CKeepAliveDlg::OnStatus() {
    RefreshStatus();
    ShowWindow(SW_SHOWNORMAL);
    UpdateWindow();
}
