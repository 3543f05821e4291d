// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM, SIGINT and SIGHUP reach the event loop and call back on the main thread.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <thread>

#include "system/quit_signals.h"
#include "tests/support/process_events.h"

namespace {

// Each test installs a counting callback, raises a signal and runs the event loop until the count
// moves. Calls is shared between the test and the installed callback, and records how often and on
// which thread the callback ran.
struct Calls {
    int count = 0;
    std::thread::id thread;
};

class QuitSignals : public testing::TestWithParam<int> {
protected:
    // The handlers stay for the rest of the run; the callback must not outlive the test.
    void TearDown() override { InstallQuitSignals({}); }

    std::shared_ptr<Calls> InstallCounter() {
        auto calls = std::make_shared<Calls>();
        // EXPECT_TRUE, since a fatal ASSERT_ cannot be used in a function that returns a value.
        EXPECT_TRUE(InstallQuitSignals([calls] {
            ++calls->count;
            calls->thread = std::this_thread::get_id();
        }));
        return calls;
    }
};

TEST_P(QuitSignals, RaisedInTheProcessCallBackOnTheMainThreadOnce) {
    auto calls = InstallCounter();
    ASSERT_EQ(raise(GetParam()), 0);
    EXPECT_EQ(calls->count, 0) << "the handler itself only writes";
    ASSERT_TRUE(ProcessEventsUntil([&] { return calls->count > 0; }));
    EXPECT_EQ(calls->thread, std::this_thread::get_id());
    // The loop runs on a little after the first call so that a second one would be counted.
    ProcessEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(calls->count, 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignals, testing::Values(SIGTERM, SIGINT, SIGHUP));

// TEST_F runs this once without a parameter, so GetParam must not be called here.
TEST_F(QuitSignals, CaughtOnAWorkerThreadStillCallBackOnTheMainThread) {
    auto calls = InstallCounter();
    std::thread worker([] { raise(SIGTERM); });
    // Joining first ensures that the signal was raised before the loop starts.
    worker.join();
    ASSERT_TRUE(ProcessEventsUntil([&] { return calls->count > 0; }));
    EXPECT_EQ(calls->thread, std::this_thread::get_id());
}

TEST_F(QuitSignals, ASecondInstallReplacesTheCallback) {
    auto first = InstallCounter();
    auto second = InstallCounter();
    ASSERT_EQ(raise(SIGHUP), 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return second->count > 0; }));
    EXPECT_EQ(first->count, 0);
}

}  // namespace
