// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/link_history.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr MinuteNumber kHourMinutes = 60;

template <typename T>
T Saturated(std::uint64_t value) {
    return static_cast<T>(std::min<std::uint64_t>(value, std::numeric_limits<T>::max()));
}

bool Earlier(const MinuteRow& a, const MinuteRow& b) {
    return a.minute != b.minute ? a.minute < b.minute : a.service < b.service;
}

}  // namespace

MinuteRow Combined(const MinuteRow& a, const MinuteRow& b) {
    MinuteRow row = a;
    row.conversations = Saturated<std::uint16_t>(std::uint64_t{a.conversations} + b.conversations);
    row.failures = Saturated<std::uint16_t>(std::uint64_t{a.failures} + b.failures);
    row.lastError = b.lastError != 0 ? b.lastError : a.lastError;
    if (!a.HasTimes() || !b.HasTimes()) {
        const MinuteRow& timed = a.HasTimes() ? a : b;
        row.minimumUs = timed.minimumUs;
        row.averageUs = timed.averageUs;
        row.maximumUs = timed.maximumUs;
        return row;
    }
    const std::uint64_t weightA = a.conversations - a.failures;
    const std::uint64_t weightB = b.conversations - b.failures;
    row.minimumUs = std::min(a.minimumUs, b.minimumUs);
    row.maximumUs = std::max(a.maximumUs, b.maximumUs);
    row.averageUs = static_cast<std::uint32_t>((a.averageUs * weightA + b.averageUs * weightB) /
                                               (weightA + weightB));
    return row;
}

LinkHistory::LinkHistory(int serviceCount)
    : m_open(static_cast<std::size_t>(serviceCount)),
      m_last(static_cast<std::size_t>(serviceCount)) {}

void LinkHistory::Add(int service, WallClock::time_point at, bool completed, int errorCode,
                      std::optional<ResponseMicros> time) {
    const auto index = static_cast<std::size_t>(service);
    if (index >= m_open.size()) {
        return;
    }
    const MinuteNumber minute = MinuteOf(at);
    std::optional<OpenMinute>& open = m_open[index];
    if (open && open->minute != minute) {
        // The clock moved on (or back) before a pass ended the minute: it is over all the same,
        // and the next pass hands it on with the others.
        m_endedSincePass.push_back(RowOf(service, *open));
        Keep(m_endedSincePass.back());
        open.reset();
    }
    if (!open) {
        open = OpenMinute{.minute = minute};
    }
    ++open->conversations;
    if (!completed) {
        ++open->failures;
        open->lastError = errorCode;
        return;
    }
    if (!time) {
        return;
    }
    const auto us =
        Saturated<std::uint32_t>(static_cast<std::uint64_t>(std::max<long long>(time->count(), 1)));
    open->minimumUs = open->timed == 0 ? us : std::min(open->minimumUs, us);
    open->maximumUs = std::max(open->maximumUs, us);
    open->sumUs += us;
    ++open->timed;
    m_last[index] = ResponseMicros(us);
}

MinuteRow LinkHistory::RowOf(int service, const OpenMinute& open) {
    return MinuteRow{
        .minute = open.minute,
        .minimumUs = open.minimumUs,
        .averageUs = open.timed == 0 ? 0 : static_cast<std::uint32_t>(open.sumUs / open.timed),
        .maximumUs = open.maximumUs,
        .conversations = Saturated<std::uint16_t>(open.conversations),
        .failures = Saturated<std::uint16_t>(open.failures),
        .lastError =
            Saturated<std::uint16_t>(static_cast<std::uint64_t>(std::max(open.lastError, 0))),
        .service = static_cast<std::uint8_t>(service),
    };
}

void LinkHistory::Keep(const MinuteRow& row) {
    if (m_rows.empty() || Earlier(m_rows.back(), row)) {
        m_rows.push_back(row);
        return;
    }
    const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), row, Earlier);
    if (at != m_rows.end() && at->minute == row.minute && at->service == row.service) {
        *at = Combined(*at, row);
    } else {
        m_rows.insert(at, row);
    }
}

void LinkHistory::DropBefore(MinuteNumber first) {
    while (!m_rows.empty() && m_rows.front().minute < first) {
        m_rows.pop_front();
    }
}

std::vector<MinuteRow> LinkHistory::EndOpenMinutes(std::optional<MinuteNumber> current) {
    std::vector<MinuteRow> ended = std::exchange(m_endedSincePass, {});
    for (std::size_t i = 0; i < m_open.size(); ++i) {
        if (m_open[i] && m_open[i]->minute != current) {
            ended.push_back(RowOf(static_cast<int>(i), *m_open[i]));
            Keep(ended.back());
            m_open[i].reset();
        }
    }
    std::sort(ended.begin(), ended.end(), Earlier);
    return ended;
}

std::vector<MinuteRow> LinkHistory::EndMinutesBefore(WallClock::time_point now) {
    const MinuteNumber current = MinuteOf(now);
    std::vector<MinuteRow> ended = EndOpenMinutes(current);
    DropBefore(current > kKeptMinutes ? current - kKeptMinutes : 0);
    return ended;
}

std::vector<MinuteRow> LinkHistory::EndAllMinutes() {
    return EndOpenMinutes(std::nullopt);
}

void LinkHistory::Merge(const std::vector<MinuteRow>& rows) {
    for (const MinuteRow& row : rows) {
        if (row.service < m_open.size()) {
            Keep(row);
        }
    }
}

std::vector<MinuteRow> LinkHistory::RowsOf(int service, MinuteNumber first) const {
    std::vector<MinuteRow> rows;
    const MinuteRow from{.minute = first};
    for (auto it = std::lower_bound(m_rows.begin(), m_rows.end(), from, Earlier);
         it != m_rows.end(); ++it) {
        if (it->service == service) {
            rows.push_back(*it);
        }
    }
    const auto index = static_cast<std::size_t>(service);
    if (index < m_open.size() && m_open[index] && m_open[index]->minute >= first) {
        rows.push_back(RowOf(service, *m_open[index]));
    }
    return rows;
}

std::vector<HistoryPeriod> LinkHistory::Periods(int service, MinuteNumber first, MinuteNumber end,
                                                HistoryResolution resolution) const {
    const MinuteNumber length = PeriodMinutes(resolution);
    std::vector<HistoryPeriod> periods;
    for (const MinuteRow& row : RowsOf(service, first)) {
        const MinuteNumber start = row.minute - row.minute % length;
        if (start < first || start >= end) {
            continue;
        }
        const HistoryPeriod minute{.start = start,
                                   .minutes = length,
                                   .conversations = row.conversations,
                                   .failures = row.failures,
                                   .minimumUs = row.minimumUs,
                                   .averageUs = row.averageUs,
                                   .maximumUs = row.maximumUs,
                                   .lastError = row.lastError};
        if (!periods.empty() && periods.back().start == start) {
            periods.back() = Combined(periods.back(), minute);
        } else {
            periods.push_back(minute);
        }
    }
    return periods;
}

HourSummary LinkHistory::LastHour(int service, WallClock::time_point now) const {
    const MinuteNumber current = MinuteOf(now);
    HourSummary summary;
    std::uint64_t weightedUs = 0;
    std::uint64_t timed = 0;
    for (const MinuteRow& row :
         RowsOf(service, current >= kHourMinutes ? current - kHourMinutes + 1 : 0)) {
        summary.conversations += row.conversations;
        summary.failures += row.failures;
        if (row.HasTimes()) {
            weightedUs += std::uint64_t{row.averageUs} * (row.conversations - row.failures);
            timed += row.conversations - row.failures;
        }
    }
    if (timed != 0) {
        summary.average = ResponseMicros(weightedUs / timed);
    }
    const auto index = static_cast<std::size_t>(service);
    if (index < m_last.size()) {
        summary.last = m_last[index];
    }
    return summary;
}

SpanTotals LinkHistory::Totals(const std::vector<MinuteRow>& rows) {
    SpanTotals totals;
    for (const MinuteRow& row : rows) {
        totals.conversations += row.conversations;
        totals.failures += row.failures;
    }
    return totals;
}
