// SPDX-License-Identifier: GPL-3.0-or-later
// One service's chart over a span: its response time as a line, the periods in which a
// conversation failed marked by a red band, drawn with QPainter in colours taken from the
// palette in use at whatever size and scale the widget has. It takes the focus; the arrows, Home
// and End move a marker across its periods, and the marked period, or the one under the pointer,
// is told in a tooltip and to assistive technology, whose description of the chart is its
// summary otherwise.
#pragma once

#include <QWidget>
#include <vector>

#include "history/span_periods.h"
#include "history/time_axis.h"

class HistoryChart final : public QWidget {
public:
    // The least height of the plot: room for a line to be read and for the value axis's three
    // labels at the usual font sizes.
    static constexpr int kLeastPlotHeight = 80;

    explicit HistoryChart(QWidget* parent = nullptr);

    // `spanName` is how the summary calls the span ("Last day").
    void SetPeriods(SpanPeriods periods, const QString& spanName);
    const SpanPeriods& Periods() const { return m_periods; }

    QRectF PlotArea() const;
    // The band under the plot where failed periods are marked.
    QRectF FailureBand() const;
    // The part of the plot and band a slot is drawn in (a column shared with its neighbours
    // where the slots are more than the pixels).
    QRectF SlotArea(int slot) const;
    // Every label the chart draws: the response times beside it, the times under it.
    std::vector<AxisLabel> Labels() const;

    // The marked slot, or -1.
    int Marker() const { return m_marker; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Column {
        std::uint64_t failures = 0;
        std::uint64_t timed = 0;
        std::uint64_t weightedUs = 0;
    };
    int ColumnCount() const;
    int ColumnOf(int slot) const;
    std::vector<Column> Columns() const;
    long long Scale() const;
    std::vector<AxisLabel> ValueLabels(long long scale) const;
    void MoveMarker(int slot);
    void TellMarker();

    SpanPeriods m_periods;
    QString m_summary;
    int m_marker = -1;
};
