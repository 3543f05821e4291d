// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/time_axis.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>

namespace {

// Picks and places the time labels under a chart. TimeLabels tries the steps StepsFor lists for
// the span's length, closest first; for each, Moments gives the local times in ascending order and
// LabelText their wording. The first step whose labels keep their distance wins. If even the
// widest is crowded, its labels are used without those that came too close.
enum class Unit { Minutes, Days, Months };

struct Step {
    Unit unit;
    int count;
};

// From the closest steps to the widest, for each kind of span.
const std::vector<Step>& StepsFor(const SpanMinutes& span) {
    // Static because the caller gets a reference and walks the list after this returns.
    static const std::vector<Step> hour = {{Unit::Minutes, 5},
                                           {Unit::Minutes, 10},
                                           {Unit::Minutes, 15},
                                           {Unit::Minutes, 30},
                                           {Unit::Minutes, 60}};
    static const std::vector<Step> day = {{Unit::Minutes, 60},  {Unit::Minutes, 120},
                                          {Unit::Minutes, 180}, {Unit::Minutes, 360},
                                          {Unit::Minutes, 720}, {Unit::Minutes, 1440}};
    static const std::vector<Step> days = {
        {Unit::Days, 1}, {Unit::Days, 2}, {Unit::Days, 7}, {Unit::Days, 14}};
    static const std::vector<Step> months = {
        {Unit::Months, 1}, {Unit::Months, 2}, {Unit::Months, 3}, {Unit::Months, 6}};
    const MinuteNumber length = span.end - span.first;
    if (length <= 60) {
        return hour;
    }
    if (length <= kDayMinutes) {
        return day;
    }
    return length <= 31 * kDayMinutes ? days : months;
}

QString LabelText(const QDateTime& at, const SpanMinutes& span) {
    const QLocale locale;
    const MinuteNumber length = span.end - span.first;
    if (length <= kDayMinutes) {
        QString time = locale.timeFormat(QLocale::ShortFormat);
        // Some locales have seconds in their short format; on whole-minute labels they would only
        // take up width.
        time.remove(QStringLiteral(":ss"));
        return locale.toString(at.time(), time);
    }
    if (length <= 7 * kDayMinutes) {
        return locale.toString(at.date(), QStringLiteral("ddd d"));
    }
    if (length <= 31 * kDayMinutes) {
        return locale.toString(at.date(), QStringLiteral("d MMM"));
    }
    return locale.toString(at.date(), QStringLiteral("MMM"));
}

// The step's local moments in [first, end): whole multiples of it within the day, the month or
// the year, so that they stay put as the span moves on.
std::vector<QDateTime> Moments(const SpanMinutes& span, Step step) {
    // Minutes become seconds in 64 bits, and the result is in local time, which is what puts the
    // labels on local hours and midnights.
    const QDateTime first = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(span.first) * 60);
    const QDateTime end = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(span.end) * 60);
    std::vector<QDateTime> moments;
    // The loops below start at the beginning of the first day or month, often before the span, so
    // early moments are dropped here. One exactly at the end is left out too.
    const auto keep = [&](const QDateTime& at) {
        if (at >= first && at < end) {
            moments.push_back(at);
        }
    };
    switch (step.unit) {
        case Unit::Minutes:
            for (QDate day = first.date(); day.startOfDay() < end; day = day.addDays(1)) {
                for (int minute = 0; minute < 24 * 60; minute += step.count) {
                    keep(day.startOfDay().addSecs(minute * 60LL));
                }
            }
            break;
        case Unit::Days:
            for (QDate day = first.date(); day.startOfDay() < end; day = day.addDays(1)) {
                // Counting by Julian day keeps a step's days the same wherever the span starts,
                // across month ends too; a step of 7 falls on Mondays.
                if (day.toJulianDay() % step.count == 0) {
                    keep(day.startOfDay());
                }
            }
            break;
        case Unit::Months:
            for (QDate month(first.date().year(), first.date().month(), 1);
                 month.startOfDay() < end; month = month.addMonths(1)) {
                // Months are numbered from 1, so a step of 3 keeps January, April, July and
                // October.
                if ((month.month() - 1) % step.count == 0) {
                    keep(month.startOfDay());
                }
            }
            break;
    }
    return moments;
}

}  // namespace

std::vector<AxisLabel> TimeLabels(const SpanMinutes& span, const QRectF& row,
                                  const QFontMetricsF& metrics, qreal gap) {
    const auto minutes = static_cast<qreal>(span.end - span.first);
    std::vector<AxisLabel> labels;
    for (const Step& step : StepsFor(span)) {
        labels.clear();
        bool crowded = false;
        for (const QDateTime& at : Moments(span, step)) {
            const QString text = LabelText(at, span);
            // The moment's share of the span, scaled to the row: 15 minutes into 60, on a row from
            // 50 and 600 wide, gives 50 + 600 * 15 / 60 = 200.
            const qreal x = row.left() + row.width() *
                                             static_cast<qreal>(at.toSecsSinceEpoch() / 60 -
                                                                static_cast<qint64>(span.first)) /
                                             minutes;
            const qreal width = metrics.horizontalAdvance(text);
            const QRectF rect(x - width / 2, row.top(), width, metrics.height());
            // A label cut by the row's ends is dropped without counting as crowding, since a wider
            // step would not cure that.
            if (rect.left() < row.left() || rect.right() > row.right()) {
                continue;
            }
            // Moments ascend, so comparing with the last label kept is enough: if it ends at 120
            // and the gap is 8, the next must start at 128 or later.
            if (!labels.empty() && rect.left() < labels.back().rect.right() + gap) {
                crowded = true;
                continue;
            }
            labels.push_back({rect, text, x});
        }
        if (!crowded) {
            break;
        }
    }
    return labels;
}
