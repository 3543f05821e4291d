// SPDX-License-Identifier: GPL-3.0-or-later
#include "probes/probe_worker.h"

#include <array>
#include <memory>
#include <utility>

#include "probes/conversation.h"
#include "probes/probe_messages.h"
#include "winapi/thread_queue.h"

namespace {

// Runs probes on worker threads. ProbeWorkerProcFor turns a service number into a thread function,
// which enters RunProbeWorker and sleeps in its message queue. Each matching request runs the
// service's conversation on that thread, and the loop takes up the next request only once the
// conversation has returned. The busy flag is shared through a pointer, so it changes only under
// the lock.
template <std::size_t... services>
constexpr std::array<AFX_THREADPROC, sizeof...(services)> WorkerProcs(
    std::index_sequence<services...>) {
    return {ProbeWorkerProc<static_cast<TagService>(services)>...};
}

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
    // Each service has its own request code: Smtp, number 4, answers to WM_RUN_PROBE + 4.
    const UINT runRequest = WM_RUN_PROBE + static_cast<UINT>(service);
    const Conversation& conversation = ConversationOf(service);

    MSG msg;
    while (GetMessage(&msg, HWND{}, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        if (msg.message != runRequest) {
            continue;
        }
        SetBusy(pLock, pBusy, 1);
        RunConversation(conversation, hWndNotify);
        SetBusy(pLock, pBusy, 0);
    }
    return static_cast<UINT>(msg.wParam);
}

AFX_THREADPROC ProbeWorkerProcFor(int service) {
    // Built at compile time, one instantiation per service number, so the index picks the matching
    // service.
    static constexpr auto procs = WorkerProcs(std::make_index_sequence<kTagServiceCount>{});
    return service >= 0 && service < kTagServiceCount ? procs[service] : nullptr;
}
