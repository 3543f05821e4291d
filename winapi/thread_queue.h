// SPDX-License-Identifier: GPL-3.0-or-later
// Per-thread message queues: PostThreadMessage never blocks, GetMessage blocks until a message
// arrives and returns 0 for WM_QUIT.
#pragma once

#include "winapi/win_types.h"

DWORD GetCurrentThreadId();

// FALSE when the thread has no queue (it has ended, or never had one).
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

// Takes the next message of the calling thread's queue, creating the queue on first use; the
// queue goes away with its thread.
// The window and range filters must be empty (null, 0, 0): thread queues hold no window messages.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);

// A worker owns no window: neither call has anything to do for a thread message.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);

// For the thread layer: a queue for a thread that is about to start under the given id, so
// that posts made before its first GetMessage are kept.
DWORD AllocateThreadId();
void CreateThreadQueue(DWORD threadId);
void DestroyThreadQueue(DWORD threadId);
void AdoptThreadId(DWORD threadId);
