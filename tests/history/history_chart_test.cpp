// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of a history chart: the minutes each span covers and the resolution it is read at,
// periods coarser than asked for, the colours on light and dark palettes, and the labels, apart
// at every size.
#include "history/history_chart.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLocale>
#include <QPalette>
#include <QStyle>

#include "history/chart_colours.h"

namespace {

using namespace std::chrono;

// Checks the chart's building blocks from the bottom up, against one fixed clock time. A span
// turned into a range of minutes is the input to placing stored rows into slots, and the placed
// rows feed both the summary figures and the chart widget. The colour tests stand apart and need
// no history. The label test builds full rows for each span, hands them to one unshown chart and
// measures what it would draw at several sizes, so no pixels are compared here.
constexpr MinuteNumber kHour = 60;
constexpr MinuteNumber kDay = 24 * kHour;
// 2027-01-01 12:00 UTC and a half minute: the open minute is 12:00, the open hour 12:00-13:00.
const MinuteNumber kNow = MinuteOf(sys_days(year(2027) / 1 / 1) + hours(12) + seconds(30));

TEST(HistorySpans, EachSpanEndsWithTheOpenPeriodAndCoversItsLengthExactly) {
    struct Case {
        std::size_t span;
        HistoryResolution resolution;
        MinuteNumber minutes;
        MinuteNumber end;
    };
    // The ends are exclusive. The hour ends at 12:01, so it runs from 11:01 and holds 60 minutes
    // with 12:00 as the last; the hourly spans end at 13:00, and the year ends at midnight after 1
    // January.
    const Case cases[] = {
        {0, HistoryResolution::Minutes, kHour, kNow + 1},
        {1, HistoryResolution::Hours, kDay, kNow + kHour},
        {2, HistoryResolution::Hours, 7 * kDay, kNow + kHour},
        {3, HistoryResolution::Hours, 30 * kDay, kNow + kHour},
        {4, HistoryResolution::Days, 365 * kDay, kNow - 12 * kHour + kDay},
    };
    // A span added to the table fails here until it gets a case of its own.
    ASSERT_EQ(std::size(kHistorySpans), std::size(cases));
    for (const Case& c : cases) {
        const SpanMinutes span = SpanEndingAt(kHistorySpans[c.span], kNow);
        EXPECT_EQ(span.resolution, c.resolution) << c.span;
        EXPECT_EQ(span.end, c.end) << c.span;
        EXPECT_EQ(span.end - span.first, c.minutes) << c.span;
        // The first minute must lie on a period boundary, or stored hours and days would straddle
        // two slots.
        EXPECT_EQ(span.first % PeriodMinutes(c.resolution), 0u) << c.span;
    }
}

// The week runs from 25 December 13:00 to 1 January 13:00, which makes 168 hourly slots. Midnight
// today is slot 155, so the short rows land in slots 155, 156, 158 and 159, with a gap at 157.
TEST(SpanPeriods, ACoarserPeriodFillsItsSlotsAndTheLongestFailureIsTheLatestLongestRun) {
    const SpanMinutes week = SpanEndingAt(kHistorySpans[2], kNow);
    const MinuteNumber today = kNow - 12 * kHour;
    const std::vector<HistoryPeriod> periods = {
        // Only days kept for the week's first full day: one row for its 24 hours.
        {.start = week.first,
         .minutes = kDay,
         .conversations = 1440,
         .failures = 60,
         .minimumUs = 900,
         .averageUs = 1000,
         .maximumUs = 3000,
         .lastError = 10060},
        {.start = today, .minutes = kHour, .conversations = 60, .failures = 60},
        {.start = today + kHour, .minutes = kHour, .conversations = 60, .failures = 60},
        {.start = today + 3 * kHour,
         .minutes = kHour,
         .conversations = 60,
         .minimumUs = 2000,
         .averageUs = 4000,
         .maximumUs = 9000},
        {.start = today + 4 * kHour, .minutes = kHour, .conversations = 60, .failures = 60},
    };
    const SpanPeriods placed(periods, week);
    ASSERT_EQ(placed.SlotCount(), 7 * 24);
    for (const int slot : {0, 12, 23}) {
        ASSERT_NE(placed.At(slot), nullptr) << slot;
        // Each of the 24 slots gives back the whole day's row, not an hour's share of it.
        EXPECT_EQ(placed.At(slot)->minutes, kDay) << slot;
    }
    // The day's row covers slots 0 to 23; the first slot after it has no row.
    EXPECT_EQ(placed.At(24), nullptr);
    EXPECT_EQ(placed.At(placed.SlotOf(today + 2 * kHour)), nullptr);

    const SpanSummary summary = placed.Summary();
    EXPECT_EQ(summary.conversations, 1440u + 4 * 60);
    EXPECT_EQ(summary.failures, 60u + 3 * 60);
    // Rows are counted, not slots: the day's row is one failed period although it fills 24 slots,
    // and 60 failures among 1440 conversations are enough to make it failed.
    EXPECT_EQ(summary.failedPeriods, 4);
    // The whole day of the coarse row is one run of 24 hours, longer than today's two.
    EXPECT_EQ(summary.longestFailureMinutes, kDay);
    EXPECT_EQ(summary.longestFailureStart, week.first);
    ASSERT_TRUE(summary.averageUs.has_value());
    // The average is weighted by answered conversations: 1440 - 60 = 1380 at 1000 us and 60 at
    // 4000 us give 1125 us. The wholly failed hours have no answers and so no weight.
    EXPECT_EQ(*summary.averageUs, (1000u * 1380 + 4000u * 60) / 1440);
}

// QPalette derives the other roles from the one colour it is given, so the roles under test are
// set after it. The literals carry no alpha; QColor ignores that and makes them opaque.
QPalette Palette(QRgb window, QRgb base, QRgb text, QRgb highlight) {
    QPalette palette{QColor(window)};
    palette.setColor(QPalette::Base, QColor(base));
    palette.setColor(QPalette::Text, QColor(text));
    palette.setColor(QPalette::WindowText, QColor(text));
    palette.setColor(QPalette::Highlight, QColor(highlight));
    return palette;
}

TEST(ChartColours, TheLineAndTheFailureBandStandOutFromThePlotOnEveryPalette) {
    // Two known ratios pin the measure itself before the palettes are judged by it: black on white
    // is 1.05 / 0.05 = 21.
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
    struct Case {
        const char* name;
        QPalette palette;
    };
    // Mid grey is the hard case: its highlight has a contrast of about 1.2 with the base, and pure
    // red about 1.1, so neither would stand out unchanged.
    const Case cases[] = {
        {"the style's own", QApplication::style()->standardPalette()},
        {"dark, with a dark blue highlight", Palette(0x353535, 0x2a2a2a, 0xeeeeee, 0x205d84)},
        {"dark, with a light highlight", Palette(0x202020, 0x181818, 0xffffff, 0x99c1f1)},
        {"light, with a pale highlight", Palette(0xefefef, 0xffffff, 0x000000, 0xc0d8f0)},
        {"mid grey", Palette(0x808080, 0x777777, 0x000000, 0x6a6a6a)},
    };
    for (const Case& c : cases) {
        const ChartColours colours = ChartColoursFor(c.palette);
        // QColor's comparison also looks at how the colour is specified, hence toRgb.
        EXPECT_EQ(colours.plot, c.palette.color(QPalette::Base).toRgb()) << c.name;
        EXPECT_GE(ContrastRatio(colours.line, colours.plot), kLeastContrast) << c.name;
        EXPECT_GE(ContrastRatio(colours.failure, colours.plot), kLeastContrast) << c.name;
        // Still red, and still another colour than the line.
        EXPECT_GT(colours.failure.red(), colours.failure.green() + 40) << c.name;
        EXPECT_NE(colours.failure, colours.line) << c.name;
    }
}

// One row for each period of the span, at the span's own resolution, so minutes and days come out
// as well as hours. Every seventh period has one failure of its two conversations, which leaves it
// an answer to average. The averages vary between 700 and 1696 us, inside the row's minimum and
// maximum.
SpanPeriods Hourly(std::size_t span) {
    const SpanMinutes minutes = SpanEndingAt(kHistorySpans[span], kNow);
    std::vector<HistoryPeriod> periods;
    for (MinuteNumber at = minutes.first; at < minutes.end; at += minutes.PeriodLength()) {
        periods.push_back({.start = at,
                           .minutes = minutes.PeriodLength(),
                           .conversations = 2,
                           .failures = (at / minutes.PeriodLength()) % 7 == 0 ? 1u : 0u,
                           .minimumUs = 500,
                           .averageUs = 700 + at % 997,
                           .maximumUs = 2000});
    }
    return SpanPeriods(std::move(periods), minutes);
}

TEST(HistoryChart, ItsLabelsNeverOverlapAndFewerAreShownWhereThereIsLessRoom) {
    // Set before the labels are made, so that their texts, and with them their widths, do not
    // depend on the machine's locale.
    QLocale::setDefault(QLocale::c());
    HistoryChart chart;
    const QSize sizes[] = {{320, chart.minimumSizeHint().height()},
                           {640, 140},
                           {1260, 400},
                           {chart.minimumSizeHint().width(), 60},
                           {300, 40}};
    for (std::size_t span = 0; span < std::size(kHistorySpans); ++span) {
        chart.SetPeriods(Hourly(span), QStringLiteral("span"));
        for (const QSize size : sizes) {
            // The minimum size hint binds layouts, not resize, so sizes below it take effect too.
            chart.resize(size);
            const std::vector<AxisLabel> labels = chart.Labels();
            const std::string where = "span " + std::to_string(span) + " at " +
                                      std::to_string(size.width()) + "x" +
                                      std::to_string(size.height());
            for (std::size_t i = 0; i < labels.size(); ++i) {
                EXPECT_TRUE(chart.rect().toRectF().contains(labels[i].rect))
                    << where << ": " << labels[i].text.toStdString();
                for (std::size_t j = i + 1; j < labels.size(); ++j) {
                    // Rectangles that merely share an edge do not count as intersecting.
                    EXPECT_FALSE(labels[i].rect.intersects(labels[j].rect))
                        << where << ": " << labels[i].text.toStdString() << " over "
                        << labels[j].text.toStdString();
                }
            }
            // Labels are told apart by their tick: a time label has its tick's x, a value label
            // has 0.
            const auto times =
                std::count_if(labels.begin(), labels.end(),
                              [](const AxisLabel& label) { return label.tickX != 0; });
            const auto values = static_cast<long>(labels.size()) - times;
            // Narrower charts may drop to fewer times, so no lower limit is set for them.
            if (size.width() >= 320) {
                EXPECT_GE(times, 2) << where;
            }
            // 0, half and the highest where the plot has its least height or more; the highest
            // alone where two would not fit.
            if (chart.PlotArea().height() >= HistoryChart::kLeastPlotHeight) {
                EXPECT_EQ(values, 3) << where;
            }
            if (size.height() == 40) {
                EXPECT_EQ(values, 1) << where;
            }
        }
    }
}

TEST(HistoryChart, ItIsAChartToAssistiveTechnologyAndTakesTheFocus) {
    HistoryChart chart;
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&chart)->role(), QAccessible::Chart);
    EXPECT_EQ(chart.focusPolicy(), Qt::StrongFocus);
}

}  // namespace
