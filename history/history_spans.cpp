// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_spans.h"

#include "res/resource.h"

// An hour of minutes; a day of hours (the minutes of a day are more than a window has pixels); a
// week and a month of hours; a year of days.
const HistorySpan kHistorySpans[5] = {
    {IDS_HISTORY_LAST_HOUR, 60, HistoryResolution::Minutes},
    {IDS_HISTORY_LAST_DAY, kDayMinutes, HistoryResolution::Hours},
    {IDS_HISTORY_LAST_WEEK, 7 * kDayMinutes, HistoryResolution::Hours},
    {IDS_HISTORY_LAST_MONTH, 30 * kDayMinutes, HistoryResolution::Hours},
    {IDS_HISTORY_LAST_YEAR, 365 * kDayMinutes, HistoryResolution::Days},
};

SpanMinutes SpanEndingAt(const HistorySpan& span, MinuteNumber now) {
    const MinuteNumber length = PeriodMinutes(span.resolution);
    SpanMinutes covered{.resolution = span.resolution};
    covered.end = (now / length + 1) * length;
    covered.first = covered.end >= span.minutes ? covered.end - span.minutes : 0;
    covered.first -= covered.first % length;
    return covered;
}
