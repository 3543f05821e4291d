// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's start-up and its exit sequence.
#include <cstdio>

#include "app/keepalive_dlg.h"
#include "app/tray_icon.h"
#include "probes/probe_worker.h"
#include "res/resource.h"
#include "settings/profile_keys.h"
#include "system/control_bus.h"
#include "winapi/message_box.h"
#include "winapi/post_message.h"
#include "winapi/resource_text.h"
#include "winapi/thread_queue.h"
#include "winapi/win_app.h"

namespace {

constexpr DWORD kWorkerExitWaitMs = 3000;
// A worker ended in a network call is gone as soon as its stack has unwound.
constexpr DWORD kForcedEndGraceMs = 200;

}  // namespace

BOOL CKeepAliveDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    StartWorkers();
    StartHistory();
    SetUpStatusLines();
    AppendOwnEntriesToSystemMenu();
    m_bRunning = static_cast<int>(AfxGetApp()->GetProfileInt(kSectionProperties, kKeyAutomatic,
                                                             AutomaticDefault(IsWindows95())));
    if (m_bRunning != 0 && !ArmServiceTimers()) {
        AfxMessageBox(IDS_NO_TIMERS, MB_OK);
        // Without its timer and its icon the program could not be reached: end it.
        PostMessage(GetSafeHwnd(), WM_COMMAND, ID_TRAY_EXIT, 0);
        return FALSE;
    }
    if (m_pTrayIcon == nullptr) {
        m_pTrayIcon = new CTrayIcon(this);
    }
    // Desktops that draw the icon's menu themselves need it before the first click.
    Shell_SetNotifyIconMenu(GetSafeHwnd(), TRAY_ICON_ID, IDR_TRAY_MENU, 0);
    if (!m_pTrayIcon->Add(m_bRunning != 0 ? kTrayAddRunning : kTrayAddStopped)) {
        std::fprintf(stderr, "%s\n",
                     TranslateText("Startup",
                                   "tethrin: the desktop has no notification area; "
                                   "the status window stays open instead")
                         .c_str());
        SetNoTray(TRUE);
        PostMessage(GetSafeHwnd(), WM_COMMAND, ID_TRAY_STATUS, 0);
    }
    StartControlBus();
    return TRUE;
}

void CKeepAliveDlg::StartWorkers() {
    for (int i = 0; i < kTagServiceCount; ++i) {
        auto* info = new ProbeWorkerInfo{&m_nBusy[i], GetSafeHwnd(), &m_lockBusy[i]};
        m_pWorkerThread[i] =
            AfxBeginThread(ProbeWorkerProcFor(i), info, THREAD_PRIORITY_NORMAL, 0, 0, nullptr);
        if (m_pWorkerThread[i] == nullptr) {
            delete info;
        }
    }
}

DWORD CKeepAliveDlg::WorkerHandles(HANDLE (&handles)[kTagServiceCount]) const {
    DWORD count = 0;
    for (CWinThread* thread : m_pWorkerThread) {
        if (thread != nullptr) {
            handles[count++] = thread->m_hThread;
        }
    }
    return count;
}

BOOL CKeepAliveDlg::AllWorkersEnded() const {
    HANDLE handles[kTagServiceCount];
    const DWORD count = WorkerHandles(handles);
    return count == 0 || WaitForMultipleObjects(count, handles, TRUE, 0) == WAIT_OBJECT_0;
}

void CKeepAliveDlg::OnExit() {
    KillIntervalTimer();
    for (CWinThread* thread : m_pWorkerThread) {
        if (thread != nullptr) {
            PostThreadMessage(thread->m_nThreadID, WM_QUIT, 0, 0);
        }
    }
    HANDLE handles[kTagServiceCount];
    const DWORD count = WorkerHandles(handles);
    if (count != 0 &&
        WaitForMultipleObjects(count, handles, TRUE, kWorkerExitWaitMs) == WAIT_TIMEOUT) {
        for (CWinThread* thread : m_pWorkerThread) {
            DWORD exitCode = 0;
            if (thread != nullptr && GetExitCodeThread(thread->m_hThread, &exitCode) &&
                exitCode == STILL_ACTIVE) {
                TerminateThread(thread->m_hThread, STILL_ACTIVE);
            }
        }
        // What cannot end in this time is stuck outside every network call; PostNcDestroy then
        // keeps the state it may still reach.
        WaitForMultipleObjects(count, handles, TRUE, kForcedEndGraceMs);
    }
    EndHistory();
    DestroyWindow();
}

BOOL CKeepAliveDlg::DestroyWindow() {
    m_pControlBus.reset();
    if (m_pTrayIcon != nullptr) {
        m_pTrayIcon->Remove();
        delete m_pTrayIcon;
        m_pTrayIcon = nullptr;
    }
    return CDialog::DestroyWindow();
}
