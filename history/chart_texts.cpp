// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/chart_texts.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <cstdint>

#include "res/resource.h"
#include "status_texts/response_time_tip.h"
#include "system/locale_numbers.h"
#include "winapi/resource_text.h"
#include "winapi/string_table.h"

namespace {

// Every number the window shows a person goes through here, to the program's one way of writing
// them for a person.
std::string NumberText(double value, int decimals) {
    // Scaled to a whole number first, as DecimalText takes the digits and the number of decimals
    // apart: 99.5 with one decimal goes in as 995. llround rounds halves away from zero.
    return DecimalText(std::llround(value * std::pow(10, decimals)), decimals,
                       NumberReader::Person);
}

QString Formatted(UINT id, std::initializer_list<std::string> arguments) {
    return QString::fromStdString(FormatText(LoadString(id), arguments));
}

// Cut down to tenths, not rounded: one failure in 3000 conversations is 99.966…%, which becomes
// 999 tenths and reads as 99.9%. A span without failures leaves early as a plain 100 with no
// decimals. Callers rule out zero conversations first, since the share divides by them. The `::`
// picks the program's own PercentText over this overload.
std::string PercentText(const SpanSummary& summary) {
    if (summary.failures == 0) {
        return ::PercentText(100, 0);
    }
    const double share = 100.0 * static_cast<double>(summary.conversations - summary.failures) /
                         static_cast<double>(summary.conversations);
    return ::PercentText(static_cast<std::int64_t>(std::floor(share * 10)), 1);
}

std::string AverageText(std::optional<std::uint32_t> averageUs) {
    return averageUs ? MillisecondsText(ResponseMicros(*averageUs))
                     : LoadString(IDS_HISTORY_NO_TIME);
}

// Takes the largest unit that divides the minutes exactly, so nothing is rounded: 2880 is 2 days,
// 120 is 2 hours, 90 stays 90 minutes. Days must be tried before hours, because each multiple of
// 1440 is one of 60 too.
std::string DurationText(MinuteNumber minutes) {
    if (minutes % kDayMinutes == 0) {
        return FormatText(LoadString(IDS_HISTORY_DAYS), {NumberText(minutes / kDayMinutes, 0)});
    }
    if (minutes % 60 == 0) {
        return FormatText(LoadString(IDS_HISTORY_HOURS), {NumberText(minutes / 60, 0)});
    }
    return FormatText(LoadString(IDS_HISTORY_MINUTES), {NumberText(minutes, 0)});
}

}  // namespace

QString AvailabilityLine(const QString& service, const SpanSummary& summary) {
    if (summary.conversations == 0) {
        return Formatted(IDS_HISTORY_NO_CONVERSATIONS, {service.toStdString()});
    }
    return Formatted(IDS_HISTORY_AVAILABILITY, {service.toStdString(), PercentText(summary)});
}

QString SummaryText(const QString& spanName, const SpanSummary& summary, const SpanMinutes& span) {
    if (summary.conversations == 0) {
        return Formatted(IDS_HISTORY_NO_CONVERSATIONS, {spanName.toStdString()});
    }
    // Without a failed period there is no longest run, so its length and start are left out.
    if (summary.failedPeriods == 0) {
        return Formatted(
            IDS_HISTORY_SUMMARY_NO_FAILURES,
            {spanName.toStdString(), PercentText(summary), AverageText(summary.averageUs)});
    }
    return Formatted(
        IDS_HISTORY_SUMMARY,
        {spanName.toStdString(), PercentText(summary), AverageText(summary.averageUs),
         NumberText(summary.failedPeriods, 0), DurationText(summary.longestFailureMinutes),
         MomentText(summary.longestFailureStart, span).toStdString()});
}

QString PeriodText(const SpanPeriods& periods, int slot) {
    const HistoryPeriod* period = periods.At(slot);
    // A coarse period can begin before the span does; the time told is then the span's first
    // minute, so that it never lies off the chart. A slot without a period gives its own start.
    const std::string when =
        MomentText(period != nullptr ? std::max(period->start, periods.Span().first)
                                     : periods.SlotStart(slot),
                   periods.Span())
            .toStdString();
    if (period == nullptr) {
        return Formatted(IDS_HISTORY_PERIOD_EMPTY, {when});
    }
    // averageUs counts only when HasTimes says so; otherwise the empty optional makes AverageText
    // say that there is no time.
    const std::optional<std::uint32_t> average =
        period->HasTimes() ? std::optional(period->averageUs) : std::nullopt;
    return Formatted(IDS_HISTORY_PERIOD, {when, AverageText(average),
                                          NumberText(static_cast<double>(period->conversations), 0),
                                          NumberText(static_cast<double>(period->failures), 0)});
}

QString MomentText(MinuteNumber minute, const SpanMinutes& span) {
    // Minutes are counted from the Unix epoch and widened before the multiplication; the result is
    // in local time.
    const QDateTime at = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(minute) * 60);
    const QLocale locale;
    if (span.resolution == HistoryResolution::Days) {
        return locale.toString(at.date(), QLocale::ShortFormat);
    }
    // Minutes are all the chart has: a locale's seconds would always read 00.
    QString time = locale.timeFormat(QLocale::ShortFormat);
    // "HH:mm:ss" becomes "HH:mm"; a format without ":ss" stays as it is.
    time.remove(QStringLiteral(":ss"));
    const QString clock = locale.toString(at.time(), time);
    // A span of exactly 1440 minutes still gets the clock alone; a week's gets the date before it.
    return span.end - span.first <= kDayMinutes
               ? clock
               : locale.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') + clock;
}
