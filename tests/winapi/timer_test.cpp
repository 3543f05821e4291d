// SPDX-License-Identifier: GPL-3.0-or-later
// SetTimer and KillTimer: ticks as WM_TIMER through WindowProc, re-arming, the failure seam, the
// 10 ms minimum period and elapses beyond what the event loop's timers take.
#include <gtest/gtest.h>

#include <QWidget>
#include <climits>
#include <vector>

#include "tests/support/process_events.h"
#include "winapi/wnd.h"
#include "winapi/wnd_testing.h"

namespace {

using std::chrono::milliseconds;

// Keeps the id of each WM_TIMER in arrival order, so a test can check both how often a timer
// ticked and which of two came first.
class TickCounter : public CWnd {
public:
    // The widget has to be there before a test arms anything: with no window SetTimer returns 0.
    TickCounter() { AttachWidget(new QWidget, true); }

    int Ticks(UINT_PTR id) const {
        int n = 0;
        for (UINT_PTR each : ticks) {
            n += each == id ? 1 : 0;
        }
        return n;
    }

    std::vector<UINT_PTR> ticks;
    // Zero kills nothing, since SetTimer refuses id 0 and so no tick carries it.
    UINT_PTR killOnTick = 0;

protected:
    // The tick is recorded before the kill, so a timer that ends itself still counts once.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override {
        if (message == WM_TIMER) {
            ticks.push_back(wParam);
            if (wParam == killOnTick) {
                KillTimer(wParam);
            }
        }
        return 0;
    }
};

TEST(SetTimer, AZeroElapseTicksWheneverTheLoopIsIdle) {
    TickCounter wnd;
    ASSERT_EQ(wnd.SetTimer(1, 0), 1u);
    EXPECT_TRUE(ProcessEventsUntil([&] { return wnd.Ticks(1) >= 5; }));
    EXPECT_TRUE(wnd.KillTimer(1));
}

TEST(SetTimer, AnElapseTicksAfterItAndAgain) {
    TickCounter wnd;
    // Read before SetTimer, so the measured span can't come out shorter than the timer's own. The
    // bounds of 25 and 55 ms leave 5 ms of slack under one and two periods of 30 ms.
    const auto armed = std::chrono::steady_clock::now();
    ASSERT_EQ(wnd.SetTimer(2, 30), 2u);
    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.Ticks(2) >= 1; }));
    EXPECT_GE(std::chrono::steady_clock::now() - armed, milliseconds(25));
    EXPECT_TRUE(ProcessEventsUntil([&] { return wnd.Ticks(2) >= 2; }));
    EXPECT_GE(std::chrono::steady_clock::now() - armed, milliseconds(55));
}

TEST(SetTimer, SettingAnExistingIdReArmsIt) {
    TickCounter wnd;
    // A minute is far longer than the test waits, so the two ticks below can only come from the
    // second SetTimer.
    ASSERT_EQ(wnd.SetTimer(5, 60000), 5u);
    ASSERT_EQ(wnd.SetTimer(5, 0), 5u);
    EXPECT_TRUE(ProcessEventsUntil([&] { return wnd.Ticks(5) >= 2; }));

    ASSERT_EQ(wnd.SetTimer(5, 60000), 5u);
    // Cleared after the re-arm: ticks from the zero elapse are already in the list and would be
    // counted against the new one.
    wnd.ticks.clear();
    ProcessEventsFor(milliseconds(100));
    EXPECT_EQ(wnd.Ticks(5), 0) << "the zero elapse was not replaced";
}

TEST(SetTimer, TwoIdsTickIndependently) {
    TickCounter wnd;
    ASSERT_EQ(wnd.SetTimer(1, 0), 1u);
    ASSERT_EQ(wnd.SetTimer(2, 0), 2u);
    EXPECT_TRUE(ProcessEventsUntil([&] { return wnd.Ticks(1) >= 2 && wnd.Ticks(2) >= 2; }));
    EXPECT_TRUE(wnd.KillTimer(1));
    wnd.ticks.clear();
    // Three more ticks of timer 2 show that the loop kept running, which gives the silence of
    // timer 1 its meaning.
    EXPECT_TRUE(ProcessEventsUntil([&] { return wnd.Ticks(2) >= 3; }));
    EXPECT_EQ(wnd.Ticks(1), 0);
}

TEST(KillTimer, StopsTheTicks) {
    TickCounter wnd;
    ASSERT_EQ(wnd.SetTimer(3, 0), 3u);
    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.Ticks(3) >= 1; }));
    EXPECT_TRUE(wnd.KillTimer(3));
    wnd.ticks.clear();
    ProcessEventsFor(milliseconds(50));
    EXPECT_TRUE(wnd.ticks.empty());
    EXPECT_FALSE(wnd.KillTimer(3)) << "no such timer any more";
    EXPECT_FALSE(wnd.KillTimer(4));
}

TEST(KillTimer, FromItsOwnTickLeavesThatOneTick) {
    TickCounter wnd;
    wnd.killOnTick = 1;
    ASSERT_EQ(wnd.SetTimer(1, 0), 1u);
    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.Ticks(1) >= 1; }));
    // The wait above ends at the first tick, so the loop has to run on for a second one to have a
    // chance to show up.
    ProcessEventsFor(milliseconds(50));
    EXPECT_EQ(wnd.Ticks(1), 1);
}

TEST(KillTimer, DestroyingTheWindowStopsItsTimers) {
    TickCounter wnd;
    ASSERT_EQ(wnd.SetTimer(1, 0), 1u);
    ASSERT_TRUE(wnd.DestroyWindow());
    ProcessEventsFor(milliseconds(50));
    EXPECT_TRUE(wnd.ticks.empty());
    EXPECT_EQ(wnd.SetTimer(1, 0), 0u) << "no window, no timer";
}

TEST(SetTimer, FailsForIdZeroOrATimerProcedure) {
    TickCounter wnd;
    EXPECT_EQ(wnd.SetTimer(0, 10), 0u);
    // Only the address matters: a non-null third argument is enough for the refusal.
    int procedure = 0;
    EXPECT_EQ(wnd.SetTimer(1, 10, &procedure), 0u);
    ProcessEventsFor(milliseconds(30));
    EXPECT_TRUE(wnd.ticks.empty());
}

TEST(ScopedTimerFailure, FailsOnlyThatIdWhileItLives) {
    TickCounter wnd;
    {
        ScopedTimerFailure failure(2);
        EXPECT_EQ(wnd.SetTimer(2, 0), 0u);
        EXPECT_EQ(wnd.SetTimer(1, 0), 1u);
        EXPECT_TRUE(ProcessEventsUntil([&] { return wnd.Ticks(1) >= 2; }));
        EXPECT_EQ(wnd.Ticks(2), 0);
    }
    EXPECT_EQ(wnd.SetTimer(2, 0), 2u);
    EXPECT_TRUE(ProcessEventsUntil([&] { return wnd.Ticks(2) >= 1; }));
}

TEST(ScopedTimerFailure, AFailedReArmLeavesTheTimerAsItWas) {
    TickCounter wnd;
    ASSERT_EQ(wnd.SetTimer(2, 0), 2u);
    // Made after the first SetTimer, which has to succeed for there to be a timer to keep.
    ScopedTimerFailure failure(2);
    EXPECT_EQ(wnd.SetTimer(2, 60000), 0u);
    wnd.ticks.clear();
    // Fresh ticks mean the zero elapse is still in force, as one of 60000 would stay silent here.
    EXPECT_TRUE(ProcessEventsUntil([&] { return wnd.Ticks(2) >= 2; }));
}

// The shortest period is 10 ms: below it a timer ticks no more often than a 10 ms one armed with
// it, however idle the loop is.
class ShortElapse : public testing::TestWithParam<UINT> {};

TEST_P(ShortElapse, TicksNoMoreOftenThanTheMinimum) {
    TickCounter wnd;
    ASSERT_EQ(wnd.SetTimer(1, GetParam()), 1u);
    ASSERT_EQ(wnd.SetTimer(2, 10), 2u);
    ASSERT_TRUE(ProcessEventsUntil([&] { return wnd.Ticks(2) >= 10; }));
    // Timer 2 is the yardstick: at its tenth tick timer 1 may be two ticks off either way. Without
    // the minimum, a zero elapse on an idle loop would run far past 12.
    EXPECT_GE(wnd.Ticks(1), 8);
    EXPECT_LE(wnd.Ticks(1), 12);
}

INSTANTIATE_TEST_SUITE_P(Elapses, ShortElapse, testing::Values(0u, 1u, 9u));

TEST(SetTimer, AZeroElapseTicksFirstAtTheNextIdleTurn) {
    TickCounter wnd;
    wnd.killOnTick = 1;
    // Armed ahead of the zero elapse, so if that one waited a full 10 ms for its first tick, this
    // timer would be due before it.
    ASSERT_EQ(wnd.SetTimer(2, 10), 2u);
    ASSERT_EQ(wnd.SetTimer(1, 0), 1u);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !wnd.ticks.empty(); }));
    EXPECT_EQ(wnd.ticks, std::vector<UINT_PTR>{1}) << "the 10 ms timer came first";
    EXPECT_FALSE(wnd.KillTimer(1)) << "killed at its first tick";
}

// A longer elapse than the event loop's timers take must not wrap into a short or a failing one.
class HugeElapse : public testing::TestWithParam<UINT> {};

TEST_P(HugeElapse, IsHeldAtTheLongestTimer) {
    TickCounter wnd;
    EXPECT_EQ(wnd.SetTimer(2, GetParam()), 2u);
    // An elapse that wrapped to something short would tick within these 50 ms.
    ProcessEventsFor(milliseconds(50));
    EXPECT_TRUE(wnd.ticks.empty());
    EXPECT_TRUE(wnd.KillTimer(2));
}

// INT_MAX is the last value an int holds and the next one is the first beyond it. Converted to a
// 32-bit int, 3000000000 would become -1294967296 and 0xFFFFFFFF would become -1.
INSTANTIATE_TEST_SUITE_P(Elapses, HugeElapse,
                         testing::Values(static_cast<UINT>(INT_MAX), static_cast<UINT>(INT_MAX) + 1,
                                         3000000000u, 0xFFFFFFFFu));

}  // namespace
