// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a file's stamp may be trusted, on a clock step of the test's own: a change within one
// step of the read is not, one further back is, and a stamp far from the clock (a file from 1901
// or one dated by a clock set far off) is judged without its distance overflowing.
#include "system/file_stamp.h"

#include <gtest/gtest.h>

#include <limits>

#include "system/file_stamp_testing.h"

namespace {

constexpr long long kSecond = 1000000000LL;

TEST(FileStamp, AStampIsSettledOnlyMoreThanOneClockStepBeforeTheRead) {
    const ScopedFileClockStep step(10'000'000);  // 10 ms
    const timespec read{1'800'000'000, 5'000'000};
    const long long never = std::numeric_limits<long long>::min() / kSecond;
    const struct {
        const char* name;
        long long seconds;
        long nanoseconds;
        bool settled;
    } cases[] = {
        {"an hour before", read.tv_sec - 3600, 5'000'000, true},
        {"just over a step before, across a second's edge", read.tv_sec - 1, 994'999'999, true},
        {"a step before to the nanosecond", read.tv_sec - 1, 995'000'000, false},
        {"within the step", read.tv_sec - 1, 999'000'000, false},
        {"as the read began", read.tv_sec, 5'000'000, false},
        {"after the read", read.tv_sec + 5, 0, false},
        {"the earliest time there is", never, 0, true},
        {"the latest", std::numeric_limits<long long>::max() / kSecond, 0, false},
    };
    for (const auto& c : cases) {
        struct stat st {};
        st.st_mtim.tv_sec = static_cast<time_t>(c.seconds);
        st.st_mtim.tv_nsec = c.nanoseconds;
        EXPECT_EQ(StampIsSettled(st, read), c.settled) << c.name;
    }
}

}  // namespace
