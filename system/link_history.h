// SPDX-License-Identifier: GPL-3.0-or-later
// The link's history: each service's conversations gathered into one row per minute in which it
// had any, kept for kKeptMinutes. Services are numbered 0 to serviceCount - 1 by the caller; every
// time is given by the caller, so the history itself never reads a clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "system/history_reading.h"
#include "system/minute_clock.h"

using ResponseMicros = std::chrono::microseconds;

inline constexpr MinuteNumber kKeptMinutes = 30 * 24 * 60;

// One service's minute. The times are those of the completed conversations (a failure's time
// says how fast it failed, not how fast the service answers), in microseconds, and all 0 when
// none completed. lastError is the last Windows Sockets code of the minute's failures, 0 if none.
struct MinuteRow {
    MinuteNumber minute = 0;
    std::uint32_t minimumUs = 0;
    std::uint32_t averageUs = 0;
    std::uint32_t maximumUs = 0;
    std::uint16_t conversations = 0;
    std::uint16_t failures = 0;
    std::uint16_t lastError = 0;
    std::uint8_t service = 0;

    bool HasTimes() const { return conversations > failures && maximumUs != 0; }
    bool operator==(const MinuteRow&) const = default;
};

// What the last hour says of a service.
struct HourSummary {
    unsigned conversations = 0;
    unsigned failures = 0;
    std::optional<ResponseMicros> last;     // the latest completed conversation's time
    std::optional<ResponseMicros> average;  // over the hour's completed conversations
};

// The totals of one service over a span of minutes.
struct SpanTotals {
    unsigned long conversations = 0;
    unsigned long failures = 0;
};

class LinkHistory final : public HistoryReading {
public:
    explicit LinkHistory(int serviceCount);

    // One conversation of `service` that ended at `at`. A conversation that did not complete is
    // a failure, whatever its error code.
    void Add(int service, WallClock::time_point at, bool completed, int errorCode,
             std::optional<ResponseMicros> time);

    // Ends every minute before the one `now` is in and drops the rows older than kKeptMinutes
    // before that minute. Returns the rows ended, oldest first; they are kept as well.
    std::vector<MinuteRow> EndMinutesBefore(WallClock::time_point now);
    // Ends every minute still open, the current one too (at exit).
    std::vector<MinuteRow> EndAllMinutes();

    // Rows read back from a file join the kept ones; a minute kept twice becomes one row.
    void Merge(const std::vector<MinuteRow>& rows);

    // Every ended row, by minute and then by service.
    const std::deque<MinuteRow>& Rows() const { return m_rows; }
    // The rows of one service from `first` on, with the minute still open; oldest first.
    std::vector<MinuteRow> RowsOf(int service, MinuteNumber first) const;

    std::vector<HistoryPeriod> Periods(int service, MinuteNumber first, MinuteNumber end,
                                       HistoryResolution resolution) const override;

    HourSummary LastHour(int service, WallClock::time_point now) const;
    static SpanTotals Totals(const std::vector<MinuteRow>& rows);

private:
    struct OpenMinute {
        MinuteNumber minute = 0;
        unsigned conversations = 0;
        unsigned failures = 0;
        unsigned timed = 0;
        std::uint64_t sumUs = 0;
        std::uint32_t minimumUs = 0;
        std::uint32_t maximumUs = 0;
        int lastError = 0;
    };
    static MinuteRow RowOf(int service, const OpenMinute& open);
    void Keep(const MinuteRow& row);
    void DropBefore(MinuteNumber first);
    // Ends the open minutes but `current`'s (every one when there is none), and hands them on
    // with those ended since the last pass.
    std::vector<MinuteRow> EndOpenMinutes(std::optional<MinuteNumber> current);

    std::deque<MinuteRow> m_rows;
    std::vector<std::optional<OpenMinute>> m_open;
    std::vector<std::optional<ResponseMicros>> m_last;
    std::vector<MinuteRow> m_endedSincePass;
};

// Two rows of the same service and minute as one.
MinuteRow Combined(const MinuteRow& a, const MinuteRow& b);
