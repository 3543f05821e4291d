// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/chart_colours.h"

#include <QPalette>
#include <algorithm>
#include <cmath>

namespace {

double Channel(double value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Channel(rgb.redF()) + 0.7152 * Channel(rgb.greenF()) +
           0.0722 * Channel(rgb.blueF());
}

QColor Mixed(const QColor& from, const QColor& to, double share) {
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const auto mix = [share](float x, float y) { return static_cast<float>(x + (y - x) * share); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()),
                            mix(a.blueF(), b.blueF()));
}

// `wanted` itself when it stands out enough from `ground`; else the least step of it towards
// black or white (whichever is further from the ground) that does, keeping as much of its hue
// as the ground allows.
QColor Readable(const QColor& wanted, const QColor& ground) {
    if (ContrastRatio(wanted, ground) >= kLeastContrast) {
        return wanted.toRgb();
    }
    const QColor extreme = Luminance(ground) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    for (int step = 1; step <= 20; ++step) {
        const QColor tried = Mixed(wanted, extreme, step / 20.0);
        if (ContrastRatio(tried, ground) >= kLeastContrast) {
            return tried;
        }
    }
    return extreme;
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ChartColours ChartColoursFor(const QPalette& palette) {
    ChartColours colours;
    colours.plot = palette.color(QPalette::Base).toRgb();
    colours.line = Readable(palette.color(QPalette::Highlight), colours.plot);
    // Red whatever the desktop's colours, so that a failure reads as one; lighter or darker as
    // the plot needs.
    colours.failure = Readable(QColor(0xe0, 0x1b, 0x24), colours.plot);
    colours.tint = Mixed(colours.plot, colours.failure, 0.18);
    colours.grid = Mixed(colours.plot, palette.color(QPalette::Text), 0.35);
    colours.text = palette.color(QPalette::WindowText);
    return colours;
}
