// SPDX-License-Identifier: GPL-3.0-or-later
// The colours a history chart is drawn in, taken from the palette in use so that the response
// time's line and the failures' band each stand out from the plot by at least 3:1 (relative
// luminance as WCAG measures it) on light and dark desktops alike.
#pragma once

#include <QColor>

class QPalette;

// 1 (the same luminance) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

struct ChartColours {
    QColor plot;     // behind the line and the band
    QColor line;     // the response time
    QColor failure;  // the band under a failed period
    QColor tint;     // the plot above a failed period: a hint that leaves the line readable
    QColor grid;
    QColor text;
};

inline constexpr double kLeastContrast = 3.0;

ChartColours ChartColoursFor(const QPalette& palette);
