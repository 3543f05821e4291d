// SPDX-License-Identifier: GPL-3.0-or-later
// Each result's time stays with that result, however many results of a service wait.
#include "probes/response_times.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

using std::chrono::microseconds;

TEST(ResponseTimesTest, TimesAreTakenInTheOrderOfTheirResultsPerService) {
    RecordResponseTime(Echo, microseconds(10));
    RecordResponseTime(Ftp, microseconds(99));
    RecordResponseTime(Echo, std::nullopt);  // failed before its connect
    RecordResponseTime(Echo, microseconds(30));

    EXPECT_EQ(TakeResponseTime(Echo), microseconds(10));
    EXPECT_EQ(TakeResponseTime(Echo), std::nullopt);
    EXPECT_EQ(TakeResponseTime(Echo), microseconds(30));
    EXPECT_EQ(TakeResponseTime(Ftp), microseconds(99));
    // A result posted without a recorded time (nothing waits) takes nothing.
    EXPECT_EQ(TakeResponseTime(Echo), std::nullopt);
}

TEST(ResponseTimesTest, TimesNobodyTakesAreBoundedToTheNewest) {
    for (int i = 0; i < 1000; ++i) {
        RecordResponseTime(Smtp, microseconds(i));
    }
    std::optional<ResponseTime> first = TakeResponseTime(Smtp);
    ASSERT_TRUE(first.has_value());
    EXPECT_GT(first->count(), 900);
    int left = 0;
    while (TakeResponseTime(Smtp).has_value() && left < 1000) {
        ++left;
    }
    EXPECT_LT(left, 100);
}

}  // namespace
