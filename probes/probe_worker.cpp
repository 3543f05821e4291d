#include "probes/probe_worker.h"

#include <memory>

#include "probes/probe_messages.h"
#include "probes/probes.h"
#include "winapi/thread_queue.h"

namespace {

using Probe = void (*)(HWND hWndNotify);

constexpr Probe kProbes[kTagServiceCount] = {
    ProbeEcho, ProbeDiscard, ProbeFtp, ProbeTelnet, ProbeSmtp, ProbeTimeServer,
};

constexpr AFX_THREADPROC kWorkerProcs[kTagServiceCount] = {
    ProbeWorkerProc<Echo>,   ProbeWorkerProc<Discard>, ProbeWorkerProc<Ftp>,
    ProbeWorkerProc<Telnet>, ProbeWorkerProc<Smtp>,    ProbeWorkerProc<TimeServer>,
};

void SetBusy(CCriticalSection* pLock, int* pBusy, int value) {
    pLock->Lock();
    *pBusy = value;
    pLock->Unlock();
}

}  // namespace

UINT RunProbeWorker(ProbeWorkerInfo* info, TagService service) {
    // Held on this stack, so the record goes also when the thread is ended by force in a network
    // call: that end unwinds the stack.
    const std::unique_ptr<ProbeWorkerInfo> record(info);
    int* const pBusy = record->pBusy;
    const HWND hWndNotify = record->hWndNotify;
    CCriticalSection* const pLock = record->pLock;
    const UINT runRequest = WM_RUN_PROBE + static_cast<UINT>(service);

    MSG msg;
    while (GetMessage(&msg, HWND{}, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        if (msg.message != runRequest) {
            continue;
        }
        SetBusy(pLock, pBusy, 1);
        kProbes[service](hWndNotify);
        SetBusy(pLock, pBusy, 0);
    }
    return static_cast<UINT>(msg.wParam);
}

AFX_THREADPROC ProbeWorkerProcFor(int service) {
    return service >= 0 && service < kTagServiceCount ? kWorkerProcs[service] : nullptr;
}
