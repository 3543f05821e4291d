// SPDX-License-Identifier: GPL-3.0-or-later
// The spans the History window offers, each read at the resolution its length needs, and the
// exact minutes a span covers at a given moment: whole periods, the one still open the last.
#pragma once

#include "system/history_reading.h"
#include "winapi/win_types.h"

struct HistorySpan {
    UINT name;  // its string's id
    MinuteNumber minutes;
    HistoryResolution resolution;
};

inline constexpr MinuteNumber kDayMinutes = 24 * 60;

extern const HistorySpan kHistorySpans[5];

// The minutes [first, end) a span covers.
struct SpanMinutes {
    MinuteNumber first = 0;
    MinuteNumber end = 0;
    HistoryResolution resolution = HistoryResolution::Minutes;

    MinuteNumber PeriodLength() const { return PeriodMinutes(resolution); }
    int PeriodCount() const { return static_cast<int>((end - first) / PeriodLength()); }
};

// The span's periods that end with the one `now` is in (never before the clock's start).
SpanMinutes SpanEndingAt(const HistorySpan& span, MinuteNumber now);
