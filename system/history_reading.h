// SPDX-License-Identifier: GPL-3.0-or-later
// The history as its readers see it: any span of one service as periods of a minute, an hour or
// a day, each made from the finest rows kept for its time. A reader asks for the resolution its
// span needs and never learns how the rows are kept.
#pragma once

#include <cstdint>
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

// `later` added to `earlier` (the same service; `later`'s error wins when it has one).
HistoryPeriod Combined(const HistoryPeriod& earlier, const HistoryPeriod& later);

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
