// SPDX-License-Identifier: GPL-3.0-or-later
// The status line's tooltip: the last time, the hour's average and its failures.
#include "status_texts/response_time_tip.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::microseconds;

TEST(ResponseTimeTip, SaysTheLastTimeTheAverageAndTheFailuresOfTheHour) {
    const struct {
        HourSummary hour;
        const char* tip;
    } cases[] = {
        {{60, 2, microseconds(12'400), microseconds(15'000)},
         "Last 12 ms · average 15 ms · 2 of 60 failed in the last hour"},
        {{1, 0, microseconds(420), microseconds(420)},
         "Last 0.4 ms · average 0.4 ms · 0 of 1 failed in the last hour"},
        {{3, 0, microseconds(9'949), microseconds(9'950)},
         "Last 9.9 ms · average 10 ms · 0 of 3 failed in the last hour"},
        {{2, 1, microseconds(61'000'000), microseconds(30'500'000)},
         "Last 61000 ms · average 30500 ms · 1 of 2 failed in the last hour"},
        {{5, 5, std::nullopt, std::nullopt}, "5 of 5 failed in the last hour"},
        // An answer from before the hour says nothing of the hour.
        {{4, 4, microseconds(800), std::nullopt}, "4 of 4 failed in the last hour"},
        {{0, 0, microseconds(800), std::nullopt}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResponseTimeTip(c.hour), c.tip);
    }
}

}  // namespace
