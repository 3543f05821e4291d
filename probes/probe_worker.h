// SPDX-License-Identifier: GPL-3.0-or-later
// The probe workers: one thread per tag service that sleeps in its queue until asked to run its
// probe, runs it, and sleeps again.
#pragma once

#include "services/tag_services.h"
#include "winapi/critical_section.h"
#include "winapi/win_thread.h"
#include "winapi/win_types.h"

// The start record of a worker, allocated by the main window and handed to the thread, which
// owns it from then on and deletes it when its loop ends.
struct ProbeWorkerInfo {
    int* pBusy;  // 1 while the worker runs a probe; read and written only under pLock
    HWND hWndNotify;
    CCriticalSection* pLock;
};

// The loop of the worker of a TagService: every WM_RUN_PROBE + service runs that service's probe;
// other messages are ignored; WM_QUIT ends it, its wParam the exit code.
UINT RunProbeWorker(ProbeWorkerInfo* info, TagService service);

template <TagService service>
UINT ProbeWorkerProc(void* pParam) {
    return RunProbeWorker(static_cast<ProbeWorkerInfo*>(pParam), service);
}

// ProbeWorkerProc of a TagService index, as AfxBeginThread takes it; nullptr for any other number.
AFX_THREADPROC ProbeWorkerProcFor(int service);
