// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/history_fixture.h"

#include "system/history_csv.h"

std::vector<MinuteRow> MinutesOfSix(MinuteNumber first, MinuteNumber end) {
    std::vector<MinuteRow> rows;
    rows.reserve(static_cast<std::size_t>(end - first) * 6);
    for (MinuteNumber minute = first; minute < end; ++minute) {
        for (std::uint8_t service = 0; service < 6; ++service) {
            const bool failed = (minute + service) % 97 == 0;
            const std::uint32_t us = 20'000 + (minute * 37 + service * 1000) % 15'000;
            rows.push_back(failed ? MinuteRow{.minute = minute,
                                              .conversations = 1,
                                              .failures = 1,
                                              .lastError = 10060,
                                              .service = service}
                                  : MinuteRow{.minute = minute,
                                              .minimumUs = us,
                                              .averageUs = us,
                                              .maximumUs = us,
                                              .conversations = 1,
                                              .service = service});
        }
    }
    return rows;
}

std::string ThirtyDayMinuteFile(WallClock::time_point now) {
    const MinuteNumber end = MinuteOf(now);
    std::string text(kHistoryHeader);
    text += '\n';
    for (const MinuteRow& row : MinutesOfSix(end - 30 * 24 * 60, end)) {
        text += HistoryLine(row, kBenchServiceNames);
    }
    return text;
}
