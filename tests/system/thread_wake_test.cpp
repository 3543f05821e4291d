// SPDX-License-Identifier: GPL-3.0-or-later
// A thread's wake is never lost, whether it comes before the sleep or races it.
#include "system/thread_wake.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Each side wakes the other and sleeps until woken back, so that every wake races a sleep that
// is beginning, has begun or has not: a lost one would leave both asleep.
TEST(ThreadWake, TwoThreadsWakingEachOtherInTurnNeverBothSleep) {
    constexpr int kRounds = 20'000;
    ThreadWake ping;
    ThreadWake pong;
    int last = 0;  // handed over by the wakes
    std::thread other([&] {
        for (int round = 1; round <= kRounds; ++round) {
            ping.Wait();
            EXPECT_EQ(last, 2 * round - 1);
            last = 2 * round;
            pong.Wake();
        }
    });
    for (int round = 1; round <= kRounds; ++round) {
        last = 2 * round - 1;
        ping.Wake();
        pong.Wait();
    }
    other.join();
    EXPECT_EQ(last, 2 * kRounds);
}

}  // namespace
