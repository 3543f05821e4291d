// SPDX-License-Identifier: GPL-3.0-or-later
// The probe scheduler: the start timer gives one pass of probes at once, the interval timer one
// pass per interval; each pass asks every selected, idle worker for one probe.
#include "app/keepalive_dlg.h"
#include "probes/probe_messages.h"
#include "services/tag_services.h"
#include "settings/service_selection.h"
#include "winapi/thread_queue.h"

BOOL CKeepAliveDlg::ArmServiceTimers() {
    m_nStartTimer = static_cast<UINT>(SetTimer(kStartTimer, 0, nullptr));
    m_nIntervalTimer = static_cast<UINT>(SetTimer(kIntervalTimer, m_nIntervalMs, nullptr));
    return m_nIntervalTimer != 0 ? TRUE : FALSE;
}

BOOL CKeepAliveDlg::KillIntervalTimer() {
    if (m_nIntervalTimer == 0) {
        return FALSE;
    }
    KillTimer(kIntervalTimer);
    m_nIntervalTimer = 0;
    return TRUE;
}

BOOL CKeepAliveDlg::IsSelected(int service) const {
    return IsSelectedForProbing(static_cast<TagService>(service)) ? TRUE : FALSE;
}

void CKeepAliveDlg::OnTimer(UINT nIDEvent) {
    if (nIDEvent != kStartTimer && nIDEvent != kIntervalTimer) {
        return;
    }
    if (nIDEvent == kStartTimer) {
        KillTimer(m_nStartTimer);
        m_nStartTimer = 0;
    }
    KeepHistoryAtPass();
    for (int i = 0; i < kTagServiceCount; ++i) {
        if (!IsSelected(i)) {
            continue;
        }
        CWinThread* worker = m_pWorkerThread[i];
        // The request counts as taken the moment it is posted. Otherwise every tick until the
        // worker wakes up would find it idle and queue one more: with an interval of 0 that is a
        // tick per turn of the event loop, and a backlog that outlasts a stop or an exit.
        m_lockBusy[i].Lock();
        const int busy = m_nBusy[i];
        if (busy == 0 && worker != nullptr) {
            m_nBusy[i] = 1;
        }
        m_lockBusy[i].Unlock();
        if (busy == 0 && worker != nullptr &&
            !PostThreadMessage(worker->m_nThreadID, WM_RUN_PROBE + i, GetSafeHwnd().id, 0)) {
            m_lockBusy[i].Lock();
            m_nBusy[i] = 0;  // lost: the next tick asks again
            m_lockBusy[i].Unlock();
        }
    }
}
