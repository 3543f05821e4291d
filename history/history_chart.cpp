// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_chart.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "status_texts/response_time_tip.h"

namespace {

constexpr qreal kStripHeight = 5;
constexpr qreal kGap = 4;
// Red whatever the desktop's colours: a failure must read as one on light and dark themes.
const QColor kFailure(0xe0, 0x1b, 0x24);

// The smallest of 1, 2 and 5 times a power of ten, in microseconds, at or above `us`; at least
// 0.2 ms, so that the middle line, half of it, still reads as a time of its own in tenths.
long long NiceCeiling(long long us) {
    us = std::max(us, 200LL);
    long long step = 100;
    for (int i = 0; i < 12; ++i) {
        for (const long long factor : {1, 2, 5}) {
            if (step * factor >= us) {
                return step * factor;
            }
        }
        step *= 10;
    }
    return step;
}

QString TimeLabel(MinuteNumber minute, MinuteNumber span) {
    const QDateTime at = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(minute) * 60);
    const QLocale locale;
    // Minutes are all the chart has: a locale's seconds would always read 00.
    QString time = locale.timeFormat(QLocale::ShortFormat);
    time.remove(QStringLiteral(":ss"));
    return span <= 24 * 60 ? locale.toString(at.time(), time)
                           : locale.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                                 locale.toString(at.time(), time);
}

}  // namespace

HistoryChart::HistoryChart(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void HistoryChart::SetRows(std::vector<MinuteRow> rows, MinuteNumber first, MinuteNumber minutes) {
    m_rows = std::move(rows);
    m_first = first;
    m_minutes = std::max<MinuteNumber>(minutes, 1);
    update();
}

QSize HistoryChart::sizeHint() const {
    return {480, fontMetrics().height() * 7};
}

QSize HistoryChart::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("0000 ms")) * 4,
            fontMetrics().height() * 4};
}

QRectF HistoryChart::Plot() const {
    const QFontMetricsF metrics(font());
    const qreal left = metrics.horizontalAdvance(
                           QString::fromStdString(MillisecondsText(ResponseMicros(5'000'000)))) +
                       2 * kGap;
    const qreal bottom = metrics.height() + kGap + kStripHeight + 1;
    return QRectF(left, metrics.height() / 2, width() - left - kGap,
                  height() - bottom - metrics.height() / 2);
}

QRectF HistoryChart::FailureStrip() const {
    const QRectF plot = Plot();
    return QRectF(plot.left(), plot.bottom() + 1, plot.width(), kStripHeight);
}

int HistoryChart::BucketCount() const {
    // No more buckets than pixels: a week is too many minutes for the width of a window.
    return static_cast<int>(
        std::clamp<qreal>(std::floor(Plot().width()), 1, static_cast<qreal>(m_minutes)));
}

QRectF HistoryChart::MinuteArea(MinuteNumber minute) const {
    if (minute < m_first || minute - m_first >= m_minutes) {
        return {};
    }
    const QRectF plot = Plot();
    const int buckets = BucketCount();
    const auto bucket =
        static_cast<qreal>(static_cast<unsigned long long>(minute - m_first) * buckets / m_minutes);
    const qreal width = plot.width() / buckets;
    return QRectF(plot.left() + bucket * width, plot.top(), width,
                  FailureStrip().bottom() - plot.top());
}

std::vector<HistoryChart::Bucket> HistoryChart::Buckets() const {
    std::vector<Bucket> buckets(static_cast<std::size_t>(BucketCount()));
    for (const MinuteRow& row : m_rows) {
        if (row.minute < m_first || row.minute - m_first >= m_minutes) {
            continue;
        }
        Bucket& bucket = buckets[static_cast<unsigned long long>(row.minute - m_first) *
                                 buckets.size() / m_minutes];
        bucket.conversations += row.conversations;
        bucket.failures += row.failures;
        if (row.HasTimes()) {
            const unsigned completed = row.conversations - row.failures;
            bucket.timed += completed;
            bucket.weightedUs += static_cast<unsigned long long>(row.averageUs) * completed;
        }
    }
    return buckets;
}

void HistoryChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const QRectF plot = Plot();
    const std::vector<Bucket> buckets = Buckets();
    const qreal step = plot.width() / static_cast<qreal>(buckets.size());

    long long highest = 0;
    for (const Bucket& bucket : buckets) {
        if (bucket.timed != 0) {
            highest = std::max<long long>(highest,
                                          static_cast<long long>(bucket.weightedUs / bucket.timed));
        }
    }
    const long long scale = NiceCeiling(highest);

    painter.fillRect(plot, colours.color(QPalette::Base));
    painter.setPen(QPen(colours.color(QPalette::Mid), 1));
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    for (int line = 0; line <= 2; ++line) {
        const qreal y = plot.bottom() - plot.height() * line / 2;
        painter.setPen(
            QPen(colours.color(QPalette::Mid), 1, line == 0 ? Qt::SolidLine : Qt::DotLine));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(colours.color(QPalette::WindowText));
        const QString label = QString::fromStdString(
            line == 0 ? "0" : MillisecondsText(ResponseMicros(scale * line / 2)));
        painter.drawText(QRectF(0, y - metrics.height() / 2, plot.left() - kGap, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, label);
    }

    QColor band = kFailure;
    band.setAlpha(56);
    const QRectF strip = FailureStrip();
    for (std::size_t i = 0; i < buckets.size(); ++i) {
        if (buckets[i].failures == 0) {
            continue;
        }
        const qreal x = plot.left() + step * static_cast<qreal>(i);
        // At least a pixel wide, so a single failed minute of a week still shows.
        const qreal width = std::max<qreal>(step, 1);
        painter.fillRect(QRectF(x, plot.top(), width, plot.height()), band);
        painter.fillRect(QRectF(x, strip.top(), width, strip.height()), kFailure);
    }

    QPainterPath line;
    bool drawing = false;
    QPen linePen(colours.color(QPalette::Highlight), 2);
    linePen.setCapStyle(Qt::RoundCap);
    linePen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(linePen);
    for (std::size_t i = 0; i < buckets.size(); ++i) {
        if (buckets[i].timed == 0) {
            drawing = false;
            continue;
        }
        const qreal average = static_cast<qreal>(buckets[i].weightedUs / buckets[i].timed);
        const QPointF point(plot.left() + step * (static_cast<qreal>(i) + 0.5),
                            plot.bottom() - plot.height() * average / static_cast<qreal>(scale));
        const bool alone = (i + 1 == buckets.size() || buckets[i + 1].timed == 0) && !drawing;
        if (alone) {
            painter.drawPoint(point);
        }
        drawing ? line.lineTo(point) : line.moveTo(point);
        drawing = true;
    }
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);

    painter.setPen(colours.color(QPalette::WindowText));
    const QRectF labels(plot.left(), strip.bottom() + 1, plot.width(), metrics.height());
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignTop, TimeLabel(m_first, m_minutes));
    painter.drawText(labels, Qt::AlignRight | Qt::AlignTop,
                     TimeLabel(m_first + m_minutes - 1, m_minutes));
}
