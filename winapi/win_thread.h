// SPDX-License-Identifier: GPL-3.0-or-later
// Worker threads with handles that can be waited on with a time-out, read for an exit code and
// ended by force.
#pragma once

#include <memory>

#include "winapi/win_types.h"

struct ThreadState;
using HANDLE = ThreadState*;
using AFX_THREADPROC = UINT (*)(void* param);

inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD STILL_ACTIVE = 259;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;

// The thread object does not delete itself: its owner deletes it once the thread is over, so the
// handle stays valid through the exit sequence however early the thread ends.
class CWinThread {
public:
    ~CWinThread();
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    DWORD m_nThreadID = 0;
    HANDLE m_hThread = nullptr;

private:
    friend CWinThread* AfxBeginThread(AFX_THREADPROC, void*, int, UINT, DWORD, void*);
    CWinThread() = default;
    std::shared_ptr<ThreadState> m_state;
};

// The thread has its message queue before this returns. Null when no thread can be started.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0,
                           void* securityAttributes = nullptr);

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);

// Asks for the end of a thread: one blocked in a network call (inside an InterruptibleCall) ends
// at once, its own objects released as its stack unwinds; one running other code ends when it
// reaches such a call, and until then runs on. Wait on the handle to see it gone. FALSE only for
// a null handle.
BOOL TerminateThread(HANDLE thread, DWORD exitCode);

// TRUE once TerminateThread has been asked to end a thread that had not yet ended. Such a thread
// may still run and reach any state the program has, so the process then ends without static
// destruction (as a process exit ends every thread before anything is cleaned up).
BOOL AnyThreadEndedByForce();

// Marks a blocking call during which TerminateThread may end the calling thread. Everywhere else a
// worker runs to the next such call, so it never dies holding a lock or half-way through a post.
class InterruptibleCall {
public:
    InterruptibleCall();
    ~InterruptibleCall();
    InterruptibleCall(const InterruptibleCall&) = delete;
    InterruptibleCall& operator=(const InterruptibleCall&) = delete;

private:
    int m_previous;
};
