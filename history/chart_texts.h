// SPDX-License-Identifier: GPL-3.0-or-later
// What the History window says in words: each service's availability, what a chart shows (for
// a screen reader, and anyone who wants the figures), one period under the marker or the
// pointer, and the times on a chart's axis. Numbers follow the user's locale.
#pragma once

#include <QString>

#include "history/span_periods.h"

// "Echo: 99.5% available", never rounded up to 100% while anything failed.
QString AvailabilityLine(const QString& service, const SpanSummary& summary);
// The span's availability, average, failed periods and the longest run of them.
QString SummaryText(const QString& spanName, const SpanSummary& summary, const SpanMinutes& span);
// The slot's time, and its period's average and conversations (or that it had none).
QString PeriodText(const SpanPeriods& periods, int slot);
// A moment as the span's axis and texts give it: the time within a day's span, the date too in
// a longer one, the date alone where periods are days.
QString MomentText(MinuteNumber minute, const SpanMinutes& span);
