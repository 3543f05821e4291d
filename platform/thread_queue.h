// Per-thread message queues: PostThreadMessage never blocks, GetMessage blocks until a message
// arrives and returns 0 for WM_QUIT.
#pragma once

#include "platform/win_types.h"

DWORD GetCurrentThreadId();

// FALSE when the thread has no queue (it has ended, or never had one).
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

// Takes the next message of the calling thread's queue, creating the queue on first use.
// The window and range filters must be empty (null, 0, 0): thread queues hold no window messages.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);

// A worker owns no window: neither call has anything to do for a thread message.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);

// Gives the calling thread its queue now, so that posts made before its first GetMessage are
// kept, and drops it again when the guard goes away.
class ThreadQueueScope {
public:
    ThreadQueueScope();
    ~ThreadQueueScope();
    ThreadQueueScope(const ThreadQueueScope&) = delete;
    ThreadQueueScope& operator=(const ThreadQueueScope&) = delete;
};
