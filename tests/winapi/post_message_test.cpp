// SPDX-License-Identifier: GPL-3.0-or-later
// PostMessage: a message reaches a live window and is dropped once the window is gone.
#include "winapi/post_message.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RecordingSink : MessageSink {
    std::vector<MSG> received;
    // Stores a copy, so the message can be examined after Deliver returns.
    void Deliver(const MSG& msg) override { received.push_back(msg); }
};

TEST(PostMessage, ReachesTheRegisteredWindowAndIsDroppedOnceItIsGone) {
    RecordingSink sink;
    HWND hwnd = RegisterWindowSink(&sink);
    ASSERT_TRUE(hwnd);
    EXPECT_TRUE(PostMessage(hwnd, WM_APP + 3, 2, 65536));
    // Delivery happens within PostMessage for this sink: no events are processed between the post
    // and this check.
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_EQ(sink.received[0].hwnd, hwnd);
    EXPECT_EQ(sink.received[0].message, WM_APP + 3);
    EXPECT_EQ(sink.received[0].wParam, 2u);
    EXPECT_EQ(sink.received[0].lParam, 65536);

    UnregisterWindowSink(hwnd);
    // A post to an unregistered handle reports failure and leaves the count at 1.
    EXPECT_FALSE(PostMessage(hwnd, WM_APP, 0, 0));
    EXPECT_EQ(sink.received.size(), 1u);

    // A new window never gets the old one's handle.
    HWND next = RegisterWindowSink(&sink);
    EXPECT_NE(next, hwnd);
    // The sink is a local, so its handle must be unregistered before the test ends.
    UnregisterWindowSink(next);
}

TEST(PostMessage, AHandleThatNeverExistedGoesNowhere) {
    EXPECT_FALSE(PostMessage(HWND{}, WM_APP, 0, 0));
}

}  // namespace
