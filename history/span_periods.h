// SPDX-License-Identifier: GPL-3.0-or-later
// One service's periods over a span, placed in the span's slots (one per period of the
// resolution asked for; a coarser period read where only coarser rows are kept fills every slot
// it covers), and what they add up to.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "history/history_spans.h"

struct SpanSummary {
    std::uint64_t conversations = 0;
    std::uint64_t failures = 0;
    std::optional<std::uint32_t> averageUs;  // over the completed conversations
    int failedPeriods = 0;
    // The longest run of slots side by side whose periods failed: its length in minutes (0 when
    // none failed) and its first minute.
    MinuteNumber longestFailureMinutes = 0;
    MinuteNumber longestFailureStart = 0;
};

class SpanPeriods {
public:
    SpanPeriods() = default;
    // `periods` as HistoryReading::Periods gives them for this span.
    SpanPeriods(std::vector<HistoryPeriod> periods, SpanMinutes span);

    const SpanMinutes& Span() const { return m_span; }
    int SlotCount() const { return static_cast<int>(m_slotPeriod.size()); }
    MinuteNumber SlotStart(int slot) const;
    // The slot a minute is in, or -1 outside the span.
    int SlotOf(MinuteNumber minute) const;
    // The period that covers a slot, or null where there was no conversation.
    const HistoryPeriod* At(int slot) const;
    SpanSummary Summary() const;

private:
    SpanMinutes m_span;
    std::vector<HistoryPeriod> m_periods;
    std::vector<int> m_slotPeriod;  // an index into m_periods, or -1
};
