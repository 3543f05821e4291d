// SPDX-License-Identifier: GPL-3.0-or-later
// The times under a chart: at whole local hours, days or months as the span suits, as many as
// the width holds with room between them, never one over another or past the plot's ends.
#pragma once

#include <QRectF>
#include <QString>
#include <vector>

#include "history/history_spans.h"

class QFontMetricsF;

struct AxisLabel {
    QRectF rect;
    QString text;
    qreal tickX = 0;  // where its moment is on the plot; 0 for a label of no moment (a value)
};

// `row` spans the plot's width at the height of the labels.
std::vector<AxisLabel> TimeLabels(const SpanMinutes& span, const QRectF& row,
                                  const QFontMetricsF& metrics, qreal gap);
