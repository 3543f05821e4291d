// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/win_thread.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "winapi/thread_queue.h"

// Threads are POSIX threads rather than std::thread: TerminateThread needs pthread_cancel, whose
// forced unwind must not cross the noexcept frames of std::thread's start routine.
struct ThreadState {
    pthread_t thread{};
    DWORD id = 0;
    AFX_THREADPROC proc = nullptr;
    void* param = nullptr;
    // Guarded by finishLock:
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
    DWORD terminateCode = 0;
};

namespace {

// One lock and one condition for every thread's end: waits are rare and short, threads few.
std::mutex finishLock;
std::condition_variable finishedChanged;

std::atomic<bool> endedByForce{false};

void MarkFinished(ThreadState& state, DWORD exitCode) {
    {
        std::lock_guard guard(finishLock);
        state.finished = true;
        state.exitCode = exitCode;
    }
    finishedChanged.notify_all();
}

// Runs also when the thread is cancelled, as its stack unwinds.
struct FinishOnExit {
    std::shared_ptr<ThreadState> state;
    // Stays false when the stack unwinds by cancellation, which makes the destructor take
    // terminateCode instead of result.
    bool returned = false;
    UINT result = 0;

    ~FinishOnExit() {
        // The queue goes first, so that an ended thread never takes posts.
        DestroyThreadQueue(state->id);
        DWORD code = result;
        if (!returned) {
            std::lock_guard guard(finishLock);
            code = state->terminateCode;
        }
        MarkFinished(*state, code);
    }
};

void* ThreadMain(void* arg) {
    // Take over the reference AfxBeginThread handed us.
    std::unique_ptr<std::shared_ptr<ThreadState>> handoff(
        static_cast<std::shared_ptr<ThreadState>*>(arg));
    // This reference lasts until the destructor has marked the end, even if the CWinThread is
    // deleted first.
    FinishOnExit finish{*handoff};
    handoff.reset();

    int ignored;
    // A new thread starts with cancellation enabled. With it off, a TerminateThread request stays
    // pending until an InterruptibleCall turns it on.
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &ignored);
    pthread_setcanceltype(PTHREAD_CANCEL_DEFERRED, &ignored);
    AdoptThreadId(finish.state->id);

    finish.result = finish.state->proc(finish.state->param);
    finish.returned = true;
    return nullptr;
}

bool AllFinished(const HANDLE* handles, DWORD count) {
    for (DWORD i = 0; i < count; ++i) {
        if (!handles[i]->finished) {
            return false;
        }
    }
    return true;
}

DWORD FirstFinished(const HANDLE* handles, DWORD count) {
    for (DWORD i = 0; i < count; ++i) {
        if (handles[i]->finished) {
            return i;
        }
    }
    return count;
}

}  // namespace

CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* param, int, UINT stackSize, DWORD, void*) {
    auto state = std::make_shared<ThreadState>();
    state->id = AllocateThreadId();
    state->proc = proc;
    state->param = param;
    // Made before the thread starts, so its id has a queue from the beginning; the failure path
    // below has to destroy it again.
    CreateThreadQueue(state->id);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stackSize != 0) {
        pthread_attr_setstacksize(&attr, stackSize);
    }
    // On the heap because this function may return before the new thread copies it. ThreadMain
    // frees it, or the failure branch if no thread started.
    auto* handoff = new std::shared_ptr<ThreadState>(state);
    const int rc = pthread_create(&state->thread, &attr, ThreadMain, handoff);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete handoff;
        DestroyThreadQueue(state->id);
        return nullptr;
    }

    auto* thread = new CWinThread;
    thread->m_state = state;
    thread->m_nThreadID = state->id;
    // A bare pointer that m_state keeps valid, so the handle must not be used after the CWinThread
    // is deleted.
    thread->m_hThread = state.get();
    return thread;
}

CWinThread::~CWinThread() {
    if (!m_state) {
        return;
    }
    bool finished;
    {
        std::lock_guard guard(finishLock);
        finished = m_state->finished;
    }
    // A thread that could not be ended keeps its state alive through its own reference.
    if (finished) {
        // The flag is set in the thread's last steps, so the join has little left to wait for and
        // releases the thread's resources.
        pthread_join(m_state->thread, nullptr);
    } else {
        pthread_detach(m_state->thread);
    }
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    if (count == 0 || handles == nullptr) {
        return WAIT_FAILED;
    }
    std::unique_lock guard(finishLock);
    auto done = [&] {
        return waitAll ? AllFinished(handles, count) : FirstFinished(handles, count) < count;
    };
    // INFINITE is handled apart, since as a plain count 0xFFFFFFFF ms would time out after about
    // 49.7 days. Zero milliseconds just tests the handles.
    if (milliseconds == INFINITE) {
        finishedChanged.wait(guard, done);
    } else if (!finishedChanged.wait_for(guard, std::chrono::milliseconds(milliseconds), done)) {
        return WAIT_TIMEOUT;
    }
    // The lowest finished index wins: with handles 1 and 2 finished the answer is WAIT_OBJECT_0 +
    // 1.
    return waitAll ? WAIT_OBJECT_0 : WAIT_OBJECT_0 + FirstFinished(handles, count);
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
    if (thread == nullptr || exitCode == nullptr) {
        return FALSE;
    }
    // A thread whose procedure returns 259 reads the same as one still running.
    std::lock_guard guard(finishLock);
    *exitCode = thread->finished ? thread->exitCode : STILL_ACTIVE;
    return TRUE;
}

BOOL TerminateThread(HANDLE thread, DWORD exitCode) {
    if (thread == nullptr) {
        return FALSE;
    }
    // Held across the cancel: the thread cannot be marked finished meanwhile, so the destructor
    // cannot join it and its pthread_t is still valid. The code is stored first for the unwinding
    // thread to read; one that returns normally keeps its own result.
    std::lock_guard guard(finishLock);
    if (!thread->finished) {
        thread->terminateCode = exitCode;
        endedByForce = true;
        pthread_cancel(thread->thread);
    }
    return TRUE;
}

BOOL AnyThreadEndedByForce() {
    return endedByForce.load() ? TRUE : FALSE;
}

InterruptibleCall::InterruptibleCall() {
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &m_previous);
}

InterruptibleCall::~InterruptibleCall() {
    int ignored;
    // Restoring the saved state rather than disabling keeps an outer InterruptibleCall in force
    // when calls nest.
    pthread_setcancelstate(m_previous, &ignored);
}
