// SPDX-License-Identifier: GPL-3.0-or-later
// Thread queues: the order of messages from several threads, posts to a thread with no queue, and
// a queue going with its thread.
#include "winapi/thread_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "winapi/win_thread.h"

namespace {

TEST(ThreadQueue, MessagesFromSeveralThreadsArriveInTheOrderEachPosted) {
    constexpr int kPosters = 3;
    constexpr int kEach = 200;
    DWORD receiver = 0;
    std::vector<std::vector<int>> seen(kPosters);
    std::atomic<bool> ready{false};
    std::thread consumer([&] {
        receiver = GetCurrentThreadId();
        MSG first;
        ready = true;
        // The queue exists from the first GetMessage on; the posters wait for it.
        while (GetMessage(&first, HWND{}, 0, 0)) {
            seen[first.wParam].push_back(static_cast<int>(first.lParam));
        }
        EXPECT_EQ(first.wParam, 7u);
    });
    while (!ready) {
        std::this_thread::yield();
    }
    // Until the consumer has blocked once its queue may not exist yet: retry the first post.
    while (!PostThreadMessage(receiver, WM_APP, 0, -1)) {
        std::this_thread::yield();
    }
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i) {
                EXPECT_TRUE(PostThreadMessage(receiver, WM_APP + 1, p, i));
            }
        });
    }
    for (auto& t : posters) {
        t.join();
    }
    PostThreadMessage(receiver, WM_QUIT, 7, 0);
    consumer.join();

    ASSERT_EQ(seen[0].front(), -1);
    seen[0].erase(seen[0].begin());
    for (int p = 0; p < kPosters; ++p) {
        ASSERT_EQ(seen[p].size(), static_cast<size_t>(kEach));
        for (int i = 0; i < kEach; ++i) {
            EXPECT_EQ(seen[p][i], i);
        }
    }
}

TEST(ThreadQueue, PostingToAThreadWithoutQueueFails) {
    EXPECT_FALSE(PostThreadMessage(AllocateThreadId(), WM_APP, 0, 0));
}

UINT ReturnAtOnce(void*) {
    return 0;
}

TEST(ThreadQueue, TheQueueGoesAwayWithItsThread) {
    CWinThread* thread = AfxBeginThread(ReturnAtOnce, nullptr);
    ASSERT_NE(thread, nullptr);
    HANDLE h = thread->m_hThread;
    ASSERT_EQ(WaitForMultipleObjects(1, &h, TRUE, 5000), WAIT_OBJECT_0);
    EXPECT_FALSE(PostThreadMessage(thread->m_nThreadID, WM_APP, 0, 0));
    delete thread;
}

}  // namespace
