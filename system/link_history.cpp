// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/link_history.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Conversations gather in one open minute per service; ended minutes become rows that move from
// minutes to hours to days as they age. Except where a whole history is taken over as it is, rows
// enter a tier through Keep, which picks the tier by three bounds that never move back and joins
// rows of the same start and service. Each tier therefore stays sorted by time and service, which
// the binary searches and the moves from the front rely on. Readers put the tiers back together
// and add the minute still open.
constexpr MinuteNumber kHourMinutes = 60;
constexpr MinuteNumber kDayMinutes = 24 * 60;

// Too large a value stops at the type's maximum where a plain cast would wrap: 70000 as 16 bits
// gives 65535, not 4464.
template <typename T>
T Saturated(std::uint64_t value) {
    return static_cast<T>(std::min<std::uint64_t>(value, std::numeric_limits<T>::max()));
}

MinuteNumber Aligned(MinuteNumber minute, MinuteNumber length) {
    return minute - minute % length;
}

// Rounding down to the coarser period keeps that period from being split between two tiers. At
// minute 10000 with a span of 2880 and hours of 60, 7120 becomes 7080, so minutes from 7080 on
// stay minutes. A clock still within the span gives 0, which moves nothing.
MinuteNumber Before(MinuteNumber current, MinuteNumber span, MinuteNumber alignTo) {
    return current > span ? Aligned(current - span, alignTo) : 0;
}

constexpr std::size_t Index(HistoryResolution resolution) {
    return static_cast<std::size_t>(resolution);
}

}  // namespace

bool Earlier(const MinuteRow& a, const MinuteRow& b) {
    return a.minute != b.minute ? a.minute < b.minute : a.service < b.service;
}

SpanEdges EdgesAt(MinuteNumber current) {
    return SpanEdges{.minutesEnd = Before(current, kMinuteSpan, kHourMinutes),
                     .hoursEnd = Before(current, kHourSpan, kDayMinutes),
                     .daysEnd = Before(current, kDaySpan, kDayMinutes)};
}

LinkHistory::LinkHistory(int serviceCount)
    : m_open(static_cast<std::size_t>(serviceCount)),
      m_last(static_cast<std::size_t>(serviceCount)) {}

void LinkHistory::Add(int service, WallClock::time_point at, bool completed, int errorCode,
                      std::optional<ResponseMicros> time) {
    const auto index = static_cast<std::size_t>(service);
    // A negative service number becomes a huge index in the cast, so this one test turns away both
    // ends of the range.
    if (index >= m_open.size()) {
        return;
    }
    const MinuteNumber minute = MinuteOf(at);
    std::optional<OpenMinute>& open = m_open[index];
    if (open && open->minute != minute) {
        // The clock moved on (or back) before a pass ended the minute: it is over all the same,
        // and the next pass hands it on with the others.
        m_endedSincePass.push_back(RowOf(service, *open));
        // The row is kept at once, so readers see it before the next pass; the copy in
        // m_endedSincePass is only for that pass to return.
        Keep(HistoryResolution::Minutes, m_endedSincePass.back());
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
    // A completed conversation without a time still counts as a conversation, but leaves the times
    // and m_last alone.
    if (!time) {
        return;
    }
    // A time of 0 is raised to 1 because HasTimes reads a maximum of 0 as no times at all.
    const auto us =
        Saturated<std::uint32_t>(static_cast<std::uint64_t>(std::max<long long>(time->count(), 1)));
    // The first time sets the minimum outright, since the initial 0 would otherwise win against
    // every real time.
    open->minimumUs = open->timed == 0 ? us : std::min(open->minimumUs, us);
    open->maximumUs = std::max(open->maximumUs, us);
    open->sumUs += us;
    ++open->timed;
    m_last[index] = ResponseMicros(us);
}

// The average is cut to whole microseconds: 100, 101 and 103 give 304 / 3 = 101. A negative error
// code becomes 0. The service number is stored in 8 bits, so it must be below 256.
MinuteRow LinkHistory::RowOf(int service, const OpenMinute& open) {
    return MinuteRow{
        .minute = open.minute,
        .minimumUs = open.minimumUs,
        .averageUs = open.timed == 0 ? 0 : static_cast<std::uint32_t>(open.sumUs / open.timed),
        .maximumUs = open.maximumUs,
        .conversations = open.conversations,
        .failures = open.failures,
        .lastError =
            Saturated<std::uint16_t>(static_cast<std::uint64_t>(std::max(open.lastError, 0))),
        .service = static_cast<std::uint8_t>(service),
    };
}

void LinkHistory::Keep(HistoryResolution resolution, const MinuteRow& given) {
    if (given.service >= m_open.size()) {
        return;
    }
    // The tests run from fine to coarse so that an old row can fall through more than one tier.
    // With m_hoursFrom at 7200 and m_daysFrom at 1440, minute 1000 given as a minute ends up among
    // the days, starting at 0. A row is never moved to a finer tier than the one given.
    if (resolution == HistoryResolution::Minutes && given.minute < m_hoursFrom) {
        resolution = HistoryResolution::Hours;
    }
    if (resolution == HistoryResolution::Hours && given.minute < m_daysFrom) {
        resolution = HistoryResolution::Days;
    }
    if (resolution == HistoryResolution::Days && given.minute < m_droppedBefore) {
        return;
    }
    MinuteRow row = given;
    row.minute = Aligned(row.minute, PeriodMinutes(resolution));
    std::deque<MinuteRow>& rows = m_tiers[Index(resolution)];
    std::optional<MinuteRow>& change = m_changed[Index(resolution)];
    // This notes the row as it came in, before any joining below, so it serves as a position in
    // the tier and not as the kept row's totals.
    if (!change || Earlier(row, *change)) {
        change = row;
    }
    // Rows mostly arrive in time order and are simply appended; the search is for late ones and
    // for those that join an existing period.
    if (rows.empty() || Earlier(rows.back(), row)) {
        rows.push_back(row);
        return;
    }
    const auto at = std::lower_bound(rows.begin(), rows.end(), row, Earlier);
    if (at != rows.end() && at->minute == row.minute && at->service == row.service) {
        *at = Combined(*at, row);
    } else {
        rows.insert(at, row);
    }
}

void LinkHistory::Consolidate(MinuteNumber current) {
    const SpanEdges edges = EdgesAt(current);
    // Taking the larger value means a clock set back cannot reopen a finer tier for a time already
    // held in a coarser one. The bounds must be raised before Settle, which moves rows by them.
    m_hoursFrom = std::max(m_hoursFrom, edges.minutesEnd);
    m_daysFrom = std::max(m_daysFrom, edges.hoursEnd);
    m_droppedBefore = std::max(m_droppedBefore, edges.daysEnd);
    Settle();
}

void LinkHistory::Settle() {
    // Each row goes on to the coarser resolution its time now belongs to, oldest first, so that
    // the coarser rows are made in order.
    for (const HistoryResolution resolution :
         {HistoryResolution::Minutes, HistoryResolution::Hours}) {
        const MinuteNumber from =
            resolution == HistoryResolution::Minutes ? m_hoursFrom : m_daysFrom;
        std::deque<MinuteRow>& rows = m_tiers[Index(resolution)];
        // This relies on the resolutions being numbered from fine to coarse without gaps.
        const auto coarser = static_cast<HistoryResolution>(Index(resolution) + 1);
        while (!rows.empty() && rows.front().minute < from) {
            // The row is copied because pop_front destroys the original. Minutes 7025 and 7030 of
            // one service both land in the hour row 7020 and are joined there.
            const MinuteRow row = rows.front();
            rows.pop_front();
            Keep(coarser, row);
        }
    }
    std::deque<MinuteRow>& days = m_tiers[Index(HistoryResolution::Days)];
    while (!days.empty() && days.front().minute < m_droppedBefore) {
        days.pop_front();
    }
}

std::vector<MinuteRow> LinkHistory::EndOpenMinutes(std::optional<MinuteNumber> current) {
    std::vector<MinuteRow> ended = std::exchange(m_endedSincePass, {});
    for (std::size_t i = 0; i < m_open.size(); ++i) {
        // An empty `current` differs from every minute, so all open minutes end. A minute later
        // than `current`, left by a clock set back, ends as well.
        if (m_open[i] && m_open[i]->minute != current) {
            ended.push_back(RowOf(static_cast<int>(i), *m_open[i]));
            Keep(HistoryResolution::Minutes, ended.back());
            m_open[i].reset();
        }
    }
    // Rows ended between passes come in order of arrival, hence the sort. If the clock went back
    // into a minute already ended, the list can hold two rows for it where the kept tier holds
    // one.
    std::sort(ended.begin(), ended.end(), Earlier);
    return ended;
}

std::vector<MinuteRow> LinkHistory::EndMinutesBefore(WallClock::time_point now) {
    const MinuteNumber current = MinuteOf(now);
    std::vector<MinuteRow> ended = EndOpenMinutes(current);
    // The rows returned are copies and stay minute rows, even if this moves the kept ones to a
    // coarser tier straight away.
    Consolidate(current);
    return ended;
}

std::vector<MinuteRow> LinkHistory::EndAllMinutes() {
    return EndOpenMinutes(std::nullopt);
}

void LinkHistory::Merge(HistoryResolution resolution, const std::vector<MinuteRow>& rows) {
    for (const MinuteRow& row : rows) {
        Keep(resolution, row);
    }
}

void LinkHistory::Merge(const LinkHistory& other) {
    // The bounds are raised first so that both histories' rows are sorted into tiers by the same
    // limits. The other history's open minutes and latest times are not taken over.
    m_hoursFrom = std::max(m_hoursFrom, other.m_hoursFrom);
    m_daysFrom = std::max(m_daysFrom, other.m_daysFrom);
    m_droppedBefore = std::max(m_droppedBefore, other.m_droppedBefore);
    Settle();
    for (const HistoryResolution resolution :
         {HistoryResolution::Days, HistoryResolution::Hours, HistoryResolution::Minutes}) {
        // Going from days to minutes brings the oldest rows first, so most can be appended.
        for (const MinuteRow& row : other.Rows(resolution)) {
            Keep(resolution, row);
        }
    }
}

MinuteNumber LinkHistory::KeptFrom(HistoryResolution resolution) const {
    switch (resolution) {
        case HistoryResolution::Minutes:
            return m_hoursFrom;
        case HistoryResolution::Hours:
            return m_daysFrom;
        case HistoryResolution::Days:
            break;
    }
    return m_droppedBefore;
}

void LinkHistory::Merge(LinkHistory&& other) {
    if (std::any_of(m_tiers.begin(), m_tiers.end(),
                    [](const auto& rows) { return !rows.empty(); })) {
        Merge(other);
        return;
    }
    // Rows taken whole skip Keep: they are not noted as changes, and their service numbers are not
    // checked, so both histories must number the same services. Settle then moves on those that
    // are past this history's own bounds.
    m_tiers = std::move(other.m_tiers);
    m_hoursFrom = std::max(m_hoursFrom, other.m_hoursFrom);
    m_daysFrom = std::max(m_daysFrom, other.m_daysFrom);
    m_droppedBefore = std::max(m_droppedBefore, other.m_droppedBefore);
    Settle();
}

std::optional<MinuteRow> LinkHistory::TakeEarliestChange(HistoryResolution resolution) {
    // Reading clears the note, so the next call reports only later changes. Rows removed from the
    // front of a tier are not noted; KeptFrom tells where a tier begins.
    return std::exchange(m_changed[Index(resolution)], std::nullopt);
}

std::vector<MinuteRow> LinkHistory::RowsOf(int service, MinuteNumber first) const {
    std::vector<MinuteRow> rows;
    // Service 0 sorts first within a minute, so the search lands on the first row of that minute
    // whatever its service.
    const MinuteRow from{.minute = first};
    const std::deque<MinuteRow>& minutes = Rows();
    for (auto it = std::lower_bound(minutes.begin(), minutes.end(), from, Earlier);
         it != minutes.end(); ++it) {
        if (it->service == service) {
            rows.push_back(*it);
        }
    }
    const auto index = static_cast<std::size_t>(service);
    // An open minute is in no tier until it ends, so adding it here does not count it twice.
    if (index < m_open.size() && m_open[index] && m_open[index]->minute >= first) {
        rows.push_back(RowOf(service, *m_open[index]));
    }
    return rows;
}

std::vector<HistoryPeriod> LinkHistory::Periods(int service, MinuteNumber first, MinuteNumber end,
                                                HistoryResolution resolution) const {
    std::vector<HistoryPeriod> periods;
    const auto add = [&](const MinuteRow& row, MinuteNumber rowMinutes) {
        // A row cannot be split, so a day row asked for as minutes still gives one period of 1440
        // minutes.
        const MinuteNumber length = std::max(PeriodMinutes(resolution), rowMinutes);
        const MinuteNumber start = Aligned(row.minute, length);
        // A period that starts before `first` is left out whole: with hours asked for and `first`
        // at 90, minute 95 belongs to the hour at 60 and is lost. `first` should therefore lie on
        // a period's start.
        if (row.service != service || start < first || start >= end) {
            return;
        }
        const HistoryPeriod period{.start = start,
                                   .minutes = length,
                                   .conversations = row.conversations,
                                   .failures = row.failures,
                                   .minimumUs = row.minimumUs,
                                   .averageUs = row.averageUs,
                                   .maximumUs = row.maximumUs,
                                   .lastError = row.lastError};
        // Only the last period is compared, which is enough because rows arrive in time order.
        if (!periods.empty() && periods.back().start == start) {
            periods.back() = Combined(periods.back(), period);
        } else {
            periods.push_back(period);
        }
    };
    // Coarser rows are older: days, then hours, then minutes keep time's order.
    for (const HistoryResolution tier : {HistoryResolution::Days, HistoryResolution::Hours}) {
        const MinuteNumber length = PeriodMinutes(tier);
        const std::deque<MinuteRow>& rows = Rows(tier);
        const MinuteRow from{.minute = first};
        for (auto it = std::lower_bound(rows.begin(), rows.end(), from, Earlier);
             it != rows.end() && it->minute < end; ++it) {
            add(*it, length);
        }
    }
    for (const MinuteRow& row : RowsOf(service, first)) {
        add(row, 1);
    }
    return periods;
}

HourSummary LinkHistory::LastHour(int service, WallClock::time_point now) const {
    const MinuteNumber current = MinuteOf(now);
    HourSummary summary;
    std::uint64_t weightedUs = 0;
    std::uint64_t timed = 0;
    // The hour is 60 minutes with the current one included: at minute 1000 it runs from 941. Early
    // minute numbers start at 0 instead of going below it.
    for (const MinuteRow& row :
         RowsOf(service, current >= kHourMinutes ? current - kHourMinutes + 1 : 0)) {
        summary.conversations += row.conversations;
        summary.failures += row.failures;
        if (row.HasTimes()) {
            // Each minute's average weighs as much as its completed conversations: 100 over three
            // and 200 over one give 500 / 4 = 125. The product is taken in 64 bits so that it
            // cannot overflow 32.
            weightedUs += std::uint64_t{row.averageUs} * (row.conversations - row.failures);
            timed += row.conversations - row.failures;
        }
    }
    if (timed != 0) {
        summary.average = ResponseMicros(weightedUs / timed);
    }
    const auto index = static_cast<std::size_t>(service);
    if (index < m_last.size()) {
        // The latest time outlives its minute, so it may be older than the hour summed up here.
        summary.last = m_last[index];
    }
    return summary;
}

// Nothing is filtered by service here, so the rows should be one service's, as RowsOf returns
// them.
SpanTotals LinkHistory::Totals(const std::vector<MinuteRow>& rows) {
    SpanTotals totals;
    for (const MinuteRow& row : rows) {
        totals.conversations += row.conversations;
        totals.failures += row.failures;
    }
    return totals;
}
