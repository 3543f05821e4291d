// SPDX-License-Identifier: GPL-3.0-or-later
// AfterModalLoops: at once with no loop, else after every loop has been cancelled, innermost
// first, and only once the code that ran the outermost has gone on.
#include "winapi/modal_loop.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <string>
#include <vector>

#include "tests/support/process_events.h"
#include "winapi/modal_loop_testing.h"

namespace {

using namespace std::chrono_literals;

TEST(AfterModalLoops, RunsAtOnceWhenNoLoopRuns) {
    bool ran = false;
    AfterModalLoops([&ran] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(InModalLoop());
}

// Two nested loops, the request made from inside the inner one.
TEST(AfterModalLoops, CancelsNestedLoopsInnermostFirstThenRuns) {
    std::vector<std::string> log;
    QEventLoop outer;
    QTimer::singleShot(0, [&] {
        QEventLoop inner;
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(InModalLoop());
            AfterModalLoops([&] { log.push_back("request"); });
            log.push_back("asked");
        });
        {
            ModalLoop loop([&] {
                log.push_back("cancel inner");
                inner.quit();
            });
            inner.exec();
        }
        log.push_back("inner returned");
    });
    {
        ModalLoop loop([&] {
            log.push_back("cancel outer");
            outer.quit();
        });
        // Bounded, should the cancel never come.
        QTimer::singleShot(5000, &outer, &QEventLoop::quit);
        outer.exec();
    }
    log.push_back("outer returned");
    ASSERT_TRUE(ProcessEventsUntil([&] { return log.back() == "request"; }, 1000ms));
    EXPECT_EQ(log, (std::vector<std::string>{"cancel inner", "asked", "inner returned",
                                             "cancel outer", "outer returned", "request"}));
    EXPECT_FALSE(InModalLoop());
}

}  // namespace
