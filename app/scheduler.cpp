// The probe scheduler: the start timer gives one pass of probes at once, the interval timer one
// pass per interval; each pass asks every selected, idle worker for one probe.
#include "app/keepalive_dlg.h"
#include "platform/thread_queue.h"
#include "platform/win_app.h"
#include "probes/probe_messages.h"
#include "settings/profile_keys.h"

namespace {

constexpr UINT kStartTimer = 1;
constexpr UINT kIntervalTimer = 2;

}  // namespace

BOOL CKeepAliveDlg::ArmServiceTimers() {
    m_nStartTimer = static_cast<UINT>(SetTimer(kStartTimer, 0, nullptr));
    m_nIntervalTimer = static_cast<UINT>(SetTimer(kIntervalTimer, m_nIntervalMs, nullptr));
    return m_nIntervalTimer != 0 ? TRUE : FALSE;
}

BOOL CKeepAliveDlg::IsSelected(int service) const {
    // Only Echo is probed when nothing is stored; only exactly 1 selects.
    const int defaultValue = service == Echo ? 1 : 0;
    return AfxGetApp()->GetProfileInt(kSectionAdvanced, kServiceKeys[service], defaultValue) == 1
               ? TRUE
               : FALSE;
}

void CKeepAliveDlg::OnTimer(UINT nIDEvent) {
    if (nIDEvent != kStartTimer && nIDEvent != kIntervalTimer) {
        return;
    }
    if (nIDEvent == kStartTimer) {
        KillTimer(m_nStartTimer);
        m_nStartTimer = 0;
    }
    for (int i = 0; i < kTagServiceCount; ++i) {
        if (!IsSelected(i)) {
            continue;
        }
        m_lockBusy[i].Lock();
        const int busy = m_nBusy[i];
        m_lockBusy[i].Unlock();
        if (busy == 0 && m_pWorkerThread[i] != nullptr) {
            PostThreadMessage(m_pWorkerThread[i]->m_nThreadID, WM_RUN_PROBE + i, GetSafeHwnd().id,
                              0);
        }
    }
}
