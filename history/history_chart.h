// SPDX-License-Identifier: GPL-3.0-or-later
// One service's chart over a span of minutes: its response time as a line, the minutes in which
// a conversation failed marked in red, drawn with QPainter in the desktop's colours at whatever
// size and scale the widget has.
#pragma once

#include <QWidget>
#include <vector>

#include "system/link_history.h"

class HistoryChart final : public QWidget {
public:
    explicit HistoryChart(QWidget* parent = nullptr);

    // The rows of the span's minutes first .. first + minutes - 1, oldest first.
    void SetRows(std::vector<MinuteRow> rows, MinuteNumber first, MinuteNumber minutes);

    // Where a minute stands: the part of the plot above it, from its top to the failure strip's
    // bottom. Empty outside the span.
    QRectF MinuteArea(MinuteNumber minute) const;
    // The strip under the plot where failed minutes are marked.
    QRectF FailureStrip() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    struct Bucket {
        unsigned long conversations = 0;
        unsigned long failures = 0;
        unsigned long timed = 0;
        unsigned long long weightedUs = 0;
    };
    QRectF Plot() const;
    int BucketCount() const;
    std::vector<Bucket> Buckets() const;

    std::vector<MinuteRow> m_rows;
    MinuteNumber m_first = 0;
    MinuteNumber m_minutes = 60;
};
