// SPDX-License-Identifier: GPL-3.0-or-later
// The history as its readers see it: any span of one service as periods of a minute, an hour or
// a day, each made from the finest rows kept for its time. A reader asks for the resolution its
// span needs and never learns how the rows are kept.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "system/minute_clock.h"

enum class HistoryResolution : std::uint8_t { Minutes, Hours, Days };

// 1, 60 or 1440.
MinuteNumber PeriodMinutes(HistoryResolution resolution);

// One period of one service. Periods are aligned to their length in UTC (an hour's starts at
// a whole hour, a day's at midnight UTC). The times are those of the completed conversations,
// the average weighted by them, all 0 when none completed; lastError is the last failure's
// Windows Sockets code, 0 when none failed.
struct HistoryPeriod {
    MinuteNumber start = 0;
    MinuteNumber minutes = 1;
    std::uint64_t conversations = 0;
    std::uint64_t failures = 0;
    std::uint32_t minimumUs = 0;
    std::uint32_t averageUs = 0;
    std::uint32_t maximumUs = 0;
    std::uint16_t lastError = 0;

    bool HasTimes() const { return conversations > failures && maximumUs != 0; }
    bool operator==(const HistoryPeriod&) const = default;
};

// Two rows of one service and period as one, for a period or a kept row alike: exact sums (held
// at the most the row's counts can hold), the average weighted by the completed conversations and
// rounded, not cut (a day made of a thousand rows keeps its average to the microsecond), and
// `later`'s error when it has one.
template <typename Row>
Row Combined(const Row& earlier, const Row& later) {
    using Count = decltype(Row::conversations);
    const auto sum = [](std::uint64_t a, std::uint64_t b) {
        return static_cast<Count>(
            std::min<std::uint64_t>(a + b, std::numeric_limits<Count>::max()));
    };
    Row row = earlier;
    row.conversations = sum(earlier.conversations, later.conversations);
    row.failures = sum(earlier.failures, later.failures);
    row.lastError = later.lastError != 0 ? later.lastError : earlier.lastError;
    if (!earlier.HasTimes() || !later.HasTimes()) {
        const Row& timed = earlier.HasTimes() ? earlier : later;
        row.minimumUs = timed.minimumUs;
        row.averageUs = timed.averageUs;
        row.maximumUs = timed.maximumUs;
        return row;
    }
    const std::uint64_t weightA = earlier.conversations - earlier.failures;
    const std::uint64_t weightB = later.conversations - later.failures;
    row.minimumUs = std::min(earlier.minimumUs, later.minimumUs);
    row.maximumUs = std::max(earlier.maximumUs, later.maximumUs);
    row.averageUs = static_cast<std::uint32_t>(
        (earlier.averageUs * weightA + later.averageUs * weightB + (weightA + weightB) / 2) /
        (weightA + weightB));
    return row;
}

class HistoryReading {
public:
    // The periods of `service` that had any conversation and start in [first, end), oldest
    // first, the minute still open included. A period is never finer than the rows kept for its
    // time: where only coarser rows are kept, its `minutes` says so.
    virtual std::vector<HistoryPeriod> Periods(int service, MinuteNumber first, MinuteNumber end,
                                               HistoryResolution resolution) const = 0;

protected:
    ~HistoryReading() = default;
};
