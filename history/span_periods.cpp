// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/span_periods.h"

#include <algorithm>

// Clips periods to the span, places them in its slots and adds them up. The constructor fills a
// table from slot to period index, which At looks up and Summary walks. Totals come from the
// period list, so a coarse period filling several slots counts once, while the failure run is
// measured slot by slot. At's pointer leads into this object's own list.
SpanPeriods::SpanPeriods(std::vector<HistoryPeriod> periods, SpanMinutes span)
    : m_span(span), m_slotPeriod(static_cast<std::size_t>(span.PeriodCount()), -1) {
    const MinuteNumber length = span.PeriodLength();
    for (const HistoryPeriod& period : periods) {
        const MinuteNumber from = std::max(period.start, span.first);
        // A period of 0 minutes counts as one minute long, so it still gets a slot.
        const MinuteNumber to =
            std::min(period.start + std::max<MinuteNumber>(period.minutes, 1), span.end);
        if (from >= to) {
            continue;
        }
        const auto first = static_cast<std::size_t>((from - span.first) / length);
        // The end is exclusive, hence the minus one: with 5-minute slots from minute 0, a period
        // ending at minute 5 has its last slot at 4 / 5 = 0, not 1.
        const auto last = static_cast<std::size_t>((to - 1 - span.first) / length);
        // Two periods in one slot (finer than asked for) are one period of the slot.
        if (const int taken = m_slotPeriod[first]; taken >= 0 && first == last) {
            m_periods[static_cast<std::size_t>(taken)] =
                Combined(m_periods[static_cast<std::size_t>(taken)], period);
            continue;
        }
        m_periods.push_back(period);
        for (std::size_t slot = first; slot <= last; ++slot) {
            m_slotPeriod[slot] = static_cast<int>(m_periods.size() - 1);
        }
    }
}

MinuteNumber SpanPeriods::SlotStart(int slot) const {
    return m_span.first + static_cast<MinuteNumber>(slot) * m_span.PeriodLength();
}

int SpanPeriods::SlotOf(MinuteNumber minute) const {
    if (minute < m_span.first || minute >= m_span.end) {
        return -1;
    }
    return static_cast<int>((minute - m_span.first) / m_span.PeriodLength());
}

const HistoryPeriod* SpanPeriods::At(int slot) const {
    if (slot < 0 || slot >= SlotCount() || m_slotPeriod[static_cast<std::size_t>(slot)] < 0) {
        return nullptr;
    }
    return &m_periods[static_cast<std::size_t>(m_slotPeriod[static_cast<std::size_t>(slot)])];
}

SpanSummary SpanPeriods::Summary() const {
    SpanSummary summary;
    std::uint64_t timed = 0;
    std::uint64_t weightedUs = 0;
    for (const HistoryPeriod& period : m_periods) {
        summary.conversations += period.conversations;
        summary.failures += period.failures;
        summary.failedPeriods += period.failures != 0 ? 1 : 0;
        if (period.HasTimes()) {
            timed += period.conversations - period.failures;
            weightedUs +=
                std::uint64_t{period.averageUs} * (period.conversations - period.failures);
        }
    }
    // Weighted by completed conversations: 3 at 1000 us and 1 at 2000 us give 5000 / 4 = 1250.
    // With none timed the average stays empty.
    if (timed != 0) {
        summary.averageUs = static_cast<std::uint32_t>(weightedUs / timed);
    }
    // The latest of the longest runs: the one the user most likely came to see.
    MinuteNumber run = 0;
    for (int slot = 0; slot < SlotCount(); ++slot) {
        const HistoryPeriod* period = At(slot);
        run = period != nullptr && period->failures != 0 ? run + m_span.PeriodLength() : 0;
        // Without the zero test, a span with no failures would still set a start, since 0 >= 0.
        if (run != 0 && run >= summary.longestFailureMinutes) {
            summary.longestFailureMinutes = run;
            // Counted back from this slot's end: with 5-minute slots from 0, a run of 10 ending in
            // slot 4 starts at 20 + 5 - 10 = 15.
            summary.longestFailureStart = SlotStart(slot) + m_span.PeriodLength() - run;
        }
    }
    return summary;
}
