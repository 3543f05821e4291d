// SPDX-License-Identifier: GPL-3.0-or-later
// The link's history: each service's conversations gathered into one row per minute in which it
// had any, kept as minutes for kMinuteSpan, then as hours to kHourSpan, then as days to kDaySpan.
// Services are numbered 0 to serviceCount - 1 by the caller; every time is given by the caller,
// so the history itself never reads a clock.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "system/history_reading.h"
#include "system/minute_clock.h"

using ResponseMicros = std::chrono::microseconds;

// How long each resolution's rows are kept, counted back from the current minute. A row is made
// part of the next coarser one (or, for a day, dropped) only once its whole coarser period is
// older than its span, so a minute is kept at least 48 hours, an hour at least 90 days.
inline constexpr MinuteNumber kMinuteSpan = 48 * 60;
inline constexpr MinuteNumber kHourSpan = 90 * 24 * 60;
inline constexpr MinuteNumber kDaySpan = 730 * 24 * 60;

// One service's minute, hour or day (its resolution says which); `minute` is its first minute.
// The times are those of the completed conversations (a failure's time says how fast it failed,
// not how fast the service answers), in microseconds, the average weighted by them, and all 0
// when none completed. lastError is the last Windows Sockets code of its failures, 0 if none.
// The counts are 32 bits wide: a day at an interval of 0 holds millions of conversations.
struct MinuteRow {
    MinuteNumber minute = 0;
    std::uint32_t minimumUs = 0;
    std::uint32_t averageUs = 0;
    std::uint32_t maximumUs = 0;
    std::uint32_t conversations = 0;
    std::uint32_t failures = 0;
    std::uint16_t lastError = 0;
    std::uint8_t service = 0;

    bool HasTimes() const { return conversations > failures && maximumUs != 0; }
    bool operator==(const MinuteRow&) const = default;
};

// By time, then by service: the order of every list of rows and of the files.
bool Earlier(const MinuteRow& a, const MinuteRow& b);

// Where rows of each resolution end and the next coarser one takes over, at `current`: rows that
// start before minutesEnd are kept as hours, before hoursEnd as days, before daysEnd not at all.
struct SpanEdges {
    MinuteNumber minutesEnd = 0;
    MinuteNumber hoursEnd = 0;
    MinuteNumber daysEnd = 0;
};
SpanEdges EdgesAt(MinuteNumber current);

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

    // Ends every minute before the one `now` is in and consolidates the rows past their spans
    // before that minute. Returns the minute rows ended, oldest first; they are kept as well.
    std::vector<MinuteRow> EndMinutesBefore(WallClock::time_point now);
    // Ends every minute still open, the current one too (at exit).
    std::vector<MinuteRow> EndAllMinutes();

    // Rows of a resolution joining the kept ones (read back from a file, or another history's);
    // a row whose time is already kept at a coarser resolution joins that row, and a period kept
    // twice becomes one row.
    void Merge(HistoryResolution resolution, const std::vector<MinuteRow>& rows);
    void Merge(const std::vector<MinuteRow>& rows) { Merge(HistoryResolution::Minutes, rows); }
    void Merge(const LinkHistory& other);
    // The same, taking `other`'s rows as they are where this history has none yet (at start).
    void Merge(LinkHistory&& other);
    // Makes the rows past their spans at `current` part of the coarser ones, and drops the days
    // past theirs.
    void Consolidate(MinuteNumber current);

    // Rows of a resolution that start before this are kept only at the coarser ones (for days:
    // not at all).
    MinuteNumber KeptFrom(HistoryResolution resolution) const;

    // The earliest row of a resolution added or changed since the last call: a writer that has
    // written every row before it need only append.
    std::optional<MinuteRow> TakeEarliestChange(HistoryResolution resolution);

    // Every ended row of a resolution, by time and then by service.
    const std::deque<MinuteRow>& Rows(HistoryResolution resolution) const {
        return m_tiers[static_cast<std::size_t>(resolution)];
    }
    const std::deque<MinuteRow>& Rows() const { return Rows(HistoryResolution::Minutes); }
    // The minute rows of one service from `first` on, with the minute still open; oldest first.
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
    // Into the finest resolution that still keeps the row's time.
    void Keep(HistoryResolution resolution, const MinuteRow& row);
    // Moves the rows that start before the edges on to the coarser resolutions.
    void Settle();
    // Ends the open minutes but `current`'s (every one when there is none), and hands them on
    // with those ended since the last pass.
    std::vector<MinuteRow> EndOpenMinutes(std::optional<MinuteNumber> current);

    std::array<std::deque<MinuteRow>, 3> m_tiers;
    std::array<std::optional<MinuteRow>, 3> m_changed;
    // Rows that start before these are kept as hours, as days, and no more. They never move
    // back, whatever the clock does.
    MinuteNumber m_hoursFrom = 0;
    MinuteNumber m_daysFrom = 0;
    MinuteNumber m_droppedBefore = 0;
    std::vector<std::optional<OpenMinute>> m_open;
    std::vector<std::optional<ResponseMicros>> m_last;
    std::vector<MinuteRow> m_endedSincePass;
};
