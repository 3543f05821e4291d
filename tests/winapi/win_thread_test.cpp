// SPDX-License-Identifier: GPL-3.0-or-later
// Worker threads: their queue and exit code, the wait with a time-out, and ending a straggler by
// force inside or outside a network call.
#include "winapi/win_thread.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "winapi/thread_queue.h"

namespace {

// Echoes the wParam of WM_QUIT as its exit code, like the program's workers.
UINT QueueLoop(void* param) {
    auto* handled = static_cast<std::atomic<int>*>(param);
    MSG msg;
    // GetMessage returns zero for WM_QUIT, so the quit message ends the loop without being
    // counted, and msg still holds it when its wParam is returned.
    while (GetMessage(&msg, HWND{}, 0, 0)) {
        ++*handled;
    }
    return static_cast<UINT>(msg.wParam);
}

TEST(WinThread, AThreadHasItsQueueBeforeItRunsAndExitsWithTheQuitCode) {
    std::atomic<int> handled{0};
    CWinThread* thread = AfxBeginThread(QueueLoop, &handled);
    ASSERT_NE(thread, nullptr);
    // Posted straight after the start, when the new thread may not have run a line yet. It
    // succeeds only if the queue exists by then.
    EXPECT_TRUE(PostThreadMessage(thread->m_nThreadID, WM_APP, 0, 0));
    EXPECT_TRUE(PostThreadMessage(thread->m_nThreadID, WM_QUIT, 42, 0));
    HANDLE h = thread->m_hThread;
    ASSERT_EQ(WaitForMultipleObjects(1, &h, TRUE, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 42u);
    // One, not two: WM_APP is counted and WM_QUIT is not.
    EXPECT_EQ(handled, 1);
    delete thread;
}

// Shared by a test and the thread it starts. It lives on the test's stack, so the thread must have
// ended before the test returns. The descriptor and interruptible are set before the start; the
// two flags change while both sides run and are therefore atomic.
struct Blocked {
    int fd = -1;
    std::atomic<bool> entered{false};
    std::atomic<bool> unwound{false};
    bool interruptible = true;
};

// Records that the stack it stands on was left, by a plain return or by a forced end that runs
// destructors.
struct SetOnDestruction {
    std::atomic<bool>& flag;
    ~SetOnDestruction() { flag = true; }
};

// Blocks reading a socket nobody writes to until the test lets it go or ends it.
UINT BlockInRead(void* param) {
    auto* b = static_cast<Blocked*>(param);
    // Made before entered is set, so once a test has seen entered, an end that unwinds the stack
    // is sure to be recorded.
    SetOnDestruction guard{b->unwound};
    char c;
    b->entered = true;
    if (b->interruptible) {
        // While this object lives, TerminateThread can end the thread even though it is blocked in
        // read.
        InterruptibleCall call;
        return static_cast<UINT>(read(b->fd, &c, 1));
    }
    return static_cast<UINT>(read(b->fd, &c, 1));
}

// Both ends stay open until the test is over, so a read on one end blocks instead of returning 0
// for a closed peer.
struct SocketPair {
    int fds[2];
    SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
    ~SocketPair() {
        close(fds[0]);
        close(fds[1]);
    }
};

void WaitUntil(const std::atomic<bool>& flag) {
    // At least 5000 sleeps of a millisecond before giving up, so a thread that never starts fails
    // the test instead of hanging it.
    for (int i = 0; i < 5000 && !flag; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(flag);
}

TEST(WinThread, WaitTimesOutOnAStragglerAndTerminateEndsItWithItsCode) {
    SocketPair pair;
    Blocked blocked;
    blocked.fd = pair.fds[0];
    std::atomic<int> handled{0};
    CWinThread* idle = AfxBeginThread(QueueLoop, &handled);
    CWinThread* straggler = AfxBeginThread(BlockInRead, &blocked);
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(straggler, nullptr);
    WaitUntil(blocked.entered);

    // The idle thread ends before the wait starts and still counts as ended.
    PostThreadMessage(idle->m_nThreadID, WM_QUIT, 0, 0);
    HANDLE first = idle->m_hThread;
    ASSERT_EQ(WaitForMultipleObjects(1, &first, TRUE, 5000), WAIT_OBJECT_0);

    HANDLE both[] = {idle->m_hThread, straggler->m_hThread};
    const auto start = std::chrono::steady_clock::now();
    // Waiting for both fails although one has ended, and only after the full 200 ms. Waiting for
    // either one, with no time at all, then succeeds at once with index 0, the idle thread's place
    // in the array.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 200), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);

    DWORD code = 0;
    // A thread that still runs has STILL_ACTIVE as its exit code, which tells it from one that has
    // ended.
    GetExitCodeThread(straggler->m_hThread, &code);
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_TRUE(TerminateThread(straggler->m_hThread, 77));
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 5000), WAIT_OBJECT_0);
    // The forced end ran the destructors on the thread's stack, so locks and buffers held there
    // would be released too. The exit code is the 77 passed in, not a result of read.
    EXPECT_TRUE(blocked.unwound);
    GetExitCodeThread(straggler->m_hThread, &code);
    EXPECT_EQ(code, 77u);
    EXPECT_TRUE(AnyThreadEndedByForce());
    // Ending a thread that has ended changes nothing.
    EXPECT_TRUE(TerminateThread(idle->m_hThread, 78));
    GetExitCodeThread(idle->m_hThread, &code);
    // Still the 0 from its WM_QUIT, not 78.
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(TerminateThread(nullptr, 77));
    delete idle;
    delete straggler;
}

TEST(WinThread, TerminateLeavesAThreadOutsideAnInterruptibleCallRunning) {
    SocketPair pair;
    Blocked blocked;
    blocked.fd = pair.fds[0];
    blocked.interruptible = false;
    CWinThread* thread = AfxBeginThread(BlockInRead, &blocked);
    ASSERT_NE(thread, nullptr);
    WaitUntil(blocked.entered);

    // TRUE means the request was taken, not that the thread has ended: the wait below times out
    // and the guard has not run.
    EXPECT_TRUE(TerminateThread(thread->m_hThread, STILL_ACTIVE));
    HANDLE h = thread->m_hThread;
    EXPECT_EQ(WaitForMultipleObjects(1, &h, TRUE, 200), WAIT_TIMEOUT);
    EXPECT_FALSE(blocked.unwound);
    // The byte lets read return 1, which BlockInRead passes on as its exit code.
    ASSERT_EQ(write(pair.fds[1], "x", 1), 1);
    ASSERT_EQ(WaitForMultipleObjects(1, &h, TRUE, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(h, &code);
    EXPECT_EQ(code, 1u);  // it returned normally, with the count read
    delete thread;
}

// Asked to end while it runs other code, a thread ends at its next network call.
TEST(WinThread, AThreadAskedToEndOutsideANetworkCallEndsAtItsNextOne) {
    // The first socket holds the thread outside an interruptible call until the test writes to it.
    // Nothing is written to the second, so the thread cannot get past it by reading.
    SocketPair first;
    SocketPair second;
    struct TwoReads {
        int outsideFd;
        int insideFd;
        std::atomic<bool> entered{false};
        std::atomic<bool> unwound{false};
    } reads{first.fds[0], second.fds[0]};
    CWinThread* thread = AfxBeginThread(
        [](void* param) -> UINT {
            auto* r = static_cast<TwoReads*>(param);
            SetOnDestruction guard{r->unwound};
            char c;
            r->entered = true;
            [[maybe_unused]] const ssize_t outside = read(r->outsideFd, &c, 1);
            InterruptibleCall call;
            return static_cast<UINT>(read(r->insideFd, &c, 1));
        },
        &reads);
    ASSERT_NE(thread, nullptr);
    WaitUntil(reads.entered);
    // The request must come before the write. The thread is then still held by the first read and
    // meets the request on reaching its InterruptibleCall.
    EXPECT_TRUE(TerminateThread(thread->m_hThread, 5));
    ASSERT_EQ(write(first.fds[1], "x", 1), 1);
    HANDLE h = thread->m_hThread;
    ASSERT_EQ(WaitForMultipleObjects(1, &h, TRUE, 5000), WAIT_OBJECT_0);
    EXPECT_TRUE(reads.unwound);
    DWORD code = 0;
    GetExitCodeThread(h, &code);
    // The code of the request; a normal return would have given the count read.
    EXPECT_EQ(code, 5u);
    delete thread;
}

}  // namespace
