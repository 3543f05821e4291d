// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/history_reading.h"

#include <algorithm>

MinuteNumber PeriodMinutes(HistoryResolution resolution) {
    switch (resolution) {
        case HistoryResolution::Minutes:
            return 1;
        case HistoryResolution::Hours:
            return 60;
        case HistoryResolution::Days:
            return 24 * 60;
    }
    return 1;
}

HistoryPeriod Combined(const HistoryPeriod& earlier, const HistoryPeriod& later) {
    HistoryPeriod period = earlier;
    period.conversations += later.conversations;
    period.failures += later.failures;
    period.lastError = later.lastError != 0 ? later.lastError : earlier.lastError;
    if (!earlier.HasTimes() || !later.HasTimes()) {
        const HistoryPeriod& timed = earlier.HasTimes() ? earlier : later;
        period.minimumUs = timed.minimumUs;
        period.averageUs = timed.averageUs;
        period.maximumUs = timed.maximumUs;
        return period;
    }
    const std::uint64_t weightA = earlier.conversations - earlier.failures;
    const std::uint64_t weightB = later.conversations - later.failures;
    period.minimumUs = std::min(earlier.minimumUs, later.minimumUs);
    period.maximumUs = std::max(earlier.maximumUs, later.maximumUs);
    // Rounded, not cut: a day made of a thousand rows keeps its average to the microsecond.
    period.averageUs = static_cast<std::uint32_t>(
        (earlier.averageUs * weightA + later.averageUs * weightB + (weightA + weightB) / 2) /
        (weightA + weightB));
    return period;
}
