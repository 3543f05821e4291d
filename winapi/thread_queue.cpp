// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/thread_queue.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "system/thread_wake.h"

namespace {

// The owner takes its messages under the lock, and sleeps apart from it: a sleep on a condition
// variable would take the lock back at every wake and then hand it on with a system call.
struct Queue {
    std::mutex lock;
    ThreadWake arrived;
    std::deque<MSG> messages;
};

// Shared ownership lets a poster that has already found a queue finish with it, even if the owner
// ends and the entry is erased meanwhile.
struct Registry {
    std::mutex lock;
    std::unordered_map<DWORD, std::shared_ptr<Queue>> queues;
};

Registry& registry() {
    static Registry* r = new Registry;  // never destroyed: threads may outlive static destruction
    return *r;
}

// Raised before use, so the first id is 1; 0 marks a thread that has no id yet.
std::atomic<DWORD> lastThreadId{0};

std::shared_ptr<Queue> FindQueue(DWORD threadId) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    auto it = r.queues.find(threadId);
    return it == r.queues.end() ? nullptr : it->second;
}

// Finds or creates, so posts made before a thread starts land in the queue it later adopts.
std::shared_ptr<Queue> QueueFor(DWORD threadId) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    auto& slot = r.queues[threadId];
    if (!slot) {
        slot = std::make_shared<Queue>();
    }
    return slot;
}

// The calling thread's id and queue; the queue is dropped when the thread ends.
struct CurrentThread {
    DWORD id = 0;
    std::shared_ptr<Queue> queue;

    ~CurrentThread() {
        // A thread may have an id without a queue; erasing its missing entry does nothing.
        if (id != 0) {
            DestroyThreadQueue(id);
        }
    }
};

thread_local CurrentThread current;

}  // namespace

DWORD AllocateThreadId() {
    return ++lastThreadId;
}

void CreateThreadQueue(DWORD threadId) {
    QueueFor(threadId);
}

void DestroyThreadQueue(DWORD threadId) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.queues.erase(threadId);
}

// Must run on the new thread, since current is thread-local, and before that thread asks for its
// id or a message, or it would take a different one.
void AdoptThreadId(DWORD threadId) {
    current.id = threadId;
    current.queue = QueueFor(threadId);
}

DWORD GetCurrentThreadId() {
    if (current.id == 0) {
        current.id = AllocateThreadId();
    }
    return current.id;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<Queue> queue = FindQueue(threadId);
    if (!queue) {
        return FALSE;
    }
    bool wasEmpty;
    {
        std::lock_guard guard(queue->lock);
        wasEmpty = queue->messages.empty();
        queue->messages.push_back(MSG{HWND{}, message, wParam, lParam});
    }
    // Only the owner waits, and only on an empty queue.
    if (wasEmpty) {
        queue->arrived.Wake();
    }
    return TRUE;
}

BOOL GetMessage(MSG* msg, HWND, UINT, UINT) {
    if (!current.queue) {
        current.queue = QueueFor(GetCurrentThreadId());
    }
    Queue& queue = *current.queue;
    for (;;) {
        {
            std::lock_guard guard(queue.lock);
            if (!queue.messages.empty()) {
                *msg = queue.messages.front();
                queue.messages.pop_front();
                break;
            }
        }
        queue.arrived.Wait();
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

LRESULT DispatchMessage(const MSG*) {
    return 0;
}
