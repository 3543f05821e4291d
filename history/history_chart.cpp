// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_chart.h"

#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "history/chart_colours.h"
#include "history/chart_texts.h"
#include "status_texts/response_time_tip.h"

namespace {

// Draws a span's response times as a line above a band of failures, and answers the keyboard and
// the pointer about single slots. SetPeriods stores the data; the geometry is worked out afresh
// from the font, the widget's size and the slot count whenever it is needed, so a resize leaves
// nothing stale. Columns gathers the slots into drawable columns, Scale takes the axis's top from
// their averages, and paintEvent lays one over the other. The keys change m_marker through
// MoveMarker, which repaints and tells the slot's text, and losing the focus clears it.
constexpr qreal kGap = 4;

// The smallest of 1, 2 and 5 times a power of ten, in microseconds, at or above `us`; at least
// 0.2 ms, so that the middle line, half of it, still reads as a time of its own in tenths.
long long NiceCeiling(long long us) {
    us = std::max(us, 200LL);
    // For 3400 the candidates run 100, 200, 500, 1000, 2000, 5000, and 5000 is the answer. Twelve
    // decades reach 5 × 10^13; anything larger gets 10^14.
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

QString ValueText(long long us) {
    return us == 0 ? QStringLiteral("0")
                   : QString::fromStdString(MillisecondsText(ResponseMicros(us)));
}

qreal BandHeight(const QFontMetricsF& metrics) {
    // A third of a text line, but at least 6 pixels so that small fonts keep a visible band.
    return std::max<qreal>(6, std::round(metrics.height() / 3));
}

// What the chart needs beside its plot's height: the band and the times under it.
qreal HeightBesidePlot(const QFontMetricsF& metrics) {
    // From the top: a pixel above the plot, the band, a gap of 2, the row of times and a pixel
    // below. PlotArea's top and the row in Labels use the same offsets, so they must change
    // together.
    return 1 + BandHeight(metrics) + 2 + metrics.height() + 1;
}

// The marker's steps with Page Up and Page Down: ten minutes, a day of hours, a week of days.
int PageOf(HistoryResolution resolution) {
    switch (resolution) {
        case HistoryResolution::Minutes:
            return 10;
        case HistoryResolution::Hours:
            return 24;
        case HistoryResolution::Days:
            return 7;
    }
    return 10;
}

// To assistive technology a chart, not a filler: named by its service, described by its summary.
QAccessibleInterface* ChartInterface(const QString&, QObject* object) {
    // The class has no Q_OBJECT, so the class name passed in can't tell a chart from a plain
    // widget; the cast can. Null leaves the object to Qt's other factories.
    if (auto* chart = dynamic_cast<HistoryChart*>(object)) {
        return new QAccessibleWidget(chart, QAccessible::Chart);
    }
    return nullptr;
}

}  // namespace

HistoryChart::HistoryChart(QWidget* parent) : QWidget(parent) {
    // A static's initialiser runs once, so the factory is installed with the first chart and not
    // again for later ones.
    static const bool accessible = [] {
        QAccessible::installFactory(ChartInterface);
        return true;
    }();
    (void)accessible;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::StrongFocus);
}

// The marker is kept by slot number, not by time: after new data it stays at the same place on the
// chart. It is dropped when the new span has too few slots, as when slot 100 of a month's hours
// meets an hour's 60 minutes. The description follows the marker while there is one.
void HistoryChart::SetPeriods(SpanPeriods periods, const QString& spanName) {
    m_periods = std::move(periods);
    m_summary = SummaryText(spanName, m_periods.Summary(), m_periods.Span());
    if (m_marker >= m_periods.SlotCount()) {
        m_marker = -1;
    }
    setAccessibleDescription(m_marker < 0 ? m_summary : PeriodText(m_periods, m_marker));
    update();
}

QSize HistoryChart::sizeHint() const {
    const QFontMetricsF metrics(font());
    // The plot's preferred height is half as much again as its least: 80 * 3 / 2 = 120 pixels.
    return {480, static_cast<int>(std::ceil(HeightBesidePlot(metrics))) + kLeastPlotHeight * 3 / 2};
}

QSize HistoryChart::minimumSizeHint() const {
    const QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("0000 ms")) * 4)),
            static_cast<int>(std::ceil(HeightBesidePlot(metrics))) + kLeastPlotHeight};
}

QRectF HistoryChart::PlotArea() const {
    const QFontMetricsF metrics(font());
    // The room for the value labels is measured from a fixed 5 s text rather than the current
    // scale, so the plot doesn't shift sideways when the scale changes.
    const qreal left = metrics.horizontalAdvance(ValueText(5'000'000)) + 2 * kGap;
    return {left, 1, width() - left - kGap, height() - HeightBesidePlot(metrics)};
}

QRectF HistoryChart::FailureBand() const {
    const QRectF plot = PlotArea();
    return {plot.left(), plot.bottom(), plot.width(), BandHeight(QFontMetricsF(font()))};
}

// At least 1 even without slots or width, so callers can divide by it and size a vector with it.
// The upper limit is raised to 1 as well, because std::clamp needs its limits in order.
int HistoryChart::ColumnCount() const {
    // No more columns than pixels: a month's hours are more than a window is wide.
    return static_cast<int>(
        std::clamp<qreal>(std::floor(PlotArea().width()), 1, std::max(m_periods.SlotCount(), 1)));
}

// With 720 slots in 500 columns, slots 0 and 1 both fall in column 0 and slot 719 in 499. A valid
// slot thus gives a valid column, and as columns never outnumber slots, none is left without one.
// The product is widened to keep it from overflowing.
int HistoryChart::ColumnOf(int slot) const {
    return static_cast<int>(static_cast<long long>(slot) * ColumnCount() /
                            std::max(m_periods.SlotCount(), 1));
}

QRectF HistoryChart::SlotArea(int slot) const {
    if (slot < 0 || slot >= m_periods.SlotCount()) {
        return {};
    }
    const QRectF plot = PlotArea();
    const qreal width = plot.width() / ColumnCount();
    return {plot.left() + ColumnOf(slot) * width, plot.top(), width,
            FailureBand().bottom() - plot.top()};
}

// Sums failures, completed conversations and weighted times for each column. A coarse period that
// reaches over several columns is entered in each of them, so it is drawn across its whole width;
// the pointer from At tells whether two slots share it.
std::vector<HistoryChart::Column> HistoryChart::Columns() const {
    std::vector<Column> columns(static_cast<std::size_t>(ColumnCount()));
    const HistoryPeriod* previous = nullptr;
    int previousColumn = -1;
    for (int slot = 0; slot < m_periods.SlotCount(); ++slot) {
        const HistoryPeriod* period = m_periods.At(slot);
        const int index = ColumnOf(slot);
        // A coarse period over several slots of one column counts once there.
        if (period == nullptr || (period == previous && index == previousColumn)) {
            continue;
        }
        previous = period;
        previousColumn = index;
        Column& column = columns[static_cast<std::size_t>(index)];
        column.failures += period->failures;
        if (period->HasTimes()) {
            const std::uint64_t completed = period->conversations - period->failures;
            column.timed += completed;
            // Weighted by completed conversations: three at 10 ms and one at 40 ms average 17.5
            // ms, not 25. The 64-bit factor keeps the product from wrapping at 32 bits.
            column.weightedUs += std::uint64_t{period->averageUs} * completed;
        }
    }
    return columns;
}

// Uses the same whole-number quotient as the line in paintEvent, so the highest point stays within
// the plot. Without timed columns the result is 200, never 0, which paintEvent needs as it divides
// by it.
long long HistoryChart::Scale() const {
    long long highest = 0;
    for (const Column& column : Columns()) {
        if (column.timed != 0) {
            highest = std::max<long long>(highest,
                                          static_cast<long long>(column.weightedUs / column.timed));
        }
    }
    return NiceCeiling(highest);
}

std::vector<AxisLabel> HistoryChart::ValueLabels(long long scale) const {
    const QFontMetricsF metrics(font());
    const QRectF plot = PlotArea();
    const qreal height = metrics.height();
    // Right-aligned, ending kGap before the plot. The 0 for tickX tells paintEvent to draw no
    // tick.
    const auto at = [&](long long us, qreal top) {
        const QString text = ValueText(us);
        const qreal width = metrics.horizontalAdvance(text);
        return AxisLabel{QRectF(plot.left() - kGap - width, top, width, height), text, 0};
    };
    // The highest always; 0 at the bottom and the half between them while there is room.
    std::vector<AxisLabel> labels{at(scale, plot.top())};
    // Two labels and a gap: with text 16 high, the plot must be at least 36.
    if (plot.height() >= 2 * height + kGap) {
        labels.push_back(at(0, plot.bottom() - height));
    }
    // Between the centre and the top must fit the top label, half of the middle one and the gap:
    // with text 16 high that is 28, so a plot of 56.
    if (plot.height() / 2 >= 1.5 * height + kGap) {
        labels.push_back(at(scale / 2, plot.center().y() - height / 2));
    }
    return labels;
}

std::vector<AxisLabel> HistoryChart::Labels() const {
    std::vector<AxisLabel> labels = ValueLabels(Scale());
    const QFontMetricsF metrics(font());
    const QRectF band = FailureBand();
    const QRectF row(band.left(), band.bottom() + 2, band.width(), metrics.height());
    for (AxisLabel& label : TimeLabels(m_periods.Span(), row, metrics, 2 * kGap)) {
        labels.push_back(std::move(label));
    }
    return labels;
}

void HistoryChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ChartColours colours = ChartColoursFor(palette());
    const QRectF plot = PlotArea();
    const QRectF band = FailureBand();
    const std::vector<Column> columns = Columns();
    // The same width SlotArea gives a column, so the marker and the line agree.
    const qreal step = plot.width() / static_cast<qreal>(columns.size());
    const long long scale = Scale();

    painter.fillRect(plot.united(band), colours.plot);
    // Whole pixels, at least one wide, so that a single failed hour of a month shows in the
    // band's own colour rather than blended into the plot's.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].failures == 0) {
            continue;
        }
        // Both edges are rounded down, so one column's right edge is the next one's left and
        // adjoining failures join without gap or overlap. From 50 with a step of 1.4 the edges are
        // 50, 51, 52 and 54.
        const qreal left = std::floor(plot.left() + step * static_cast<qreal>(i));
        const qreal right =
            std::max(left + 1, std::floor(plot.left() + step * static_cast<qreal>(i + 1)));
        painter.fillRect(QRectF(left, plot.top(), right - left, plot.height()), colours.tint);
        painter.fillRect(QRectF(left, band.top(), right - left, band.height()), colours.failure);
    }
    painter.setRenderHint(QPainter::Antialiasing);

    // Bottom, half and top, at the heights ValueLabels names; only the zero line is solid.
    for (int line = 0; line <= 2; ++line) {
        const qreal y = plot.bottom() - plot.height() * line / 2;
        painter.setPen(QPen(colours.grid, 1, line == 0 ? Qt::SolidLine : Qt::DotLine));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    const std::vector<AxisLabel> labels = Labels();
    painter.setFont(font());
    for (const AxisLabel& label : labels) {
        if (label.tickX != 0) {
            painter.setPen(QPen(colours.grid, 1, Qt::DotLine));
            painter.drawLine(QPointF(label.tickX, plot.top()), QPointF(label.tickX, plot.bottom()));
        }
        painter.setPen(colours.text);
        painter.drawText(label.rect, Qt::AlignCenter, label.text);
    }

    QPainterPath path;
    // True while the previous column had a time. A column without one ends the stroke, so the line
    // doesn't bridge a gap as if it had been measured.
    bool drawing = false;
    QPen linePen(colours.line, 2);
    linePen.setCapStyle(Qt::RoundCap);
    linePen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(linePen);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].timed == 0) {
            drawing = false;
            continue;
        }
        const auto average = static_cast<qreal>(columns[i].weightedUs / columns[i].timed);
        // At the column's centre; y grows downwards, so the height is taken from the bottom. An
        // average of 2500 on a scale of 5000 lies halfway up.
        const QPointF point(plot.left() + step * (static_cast<qreal>(i) + 0.5),
                            plot.bottom() - plot.height() * average / static_cast<qreal>(scale));
        // A period with no timed neighbour is a dot of its own, big enough to be seen.
        const bool alone = (i + 1 == columns.size() || columns[i + 1].timed == 0) && !drawing;
        if (alone) {
            painter.setBrush(colours.line);
            painter.drawEllipse(point, 2.5, 2.5);
        }
        drawing ? path.lineTo(point) : path.moveTo(point);
        drawing = true;
    }
    // A dot may have left its brush set, and drawPath would then fill the area under the line.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);

    if (m_marker >= 0) {
        const QRectF area = SlotArea(m_marker);
        painter.setPen(QPen(colours.text, 1));
        painter.drawLine(QPointF(area.center().x(), plot.top()),
                         QPointF(area.center().x(), band.bottom()));
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = plot.united(band).toAlignedRect().adjusted(-2, -1, 2, 1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

bool HistoryChart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QRectF plot = PlotArea().united(FailureBand());
        // The pointer's share of the width picks the slot: 250 pixels into a plot of 480 with 24
        // slots is 12.5, so slot 12. The right edge counts as inside and would give 24, hence the
        // limit.
        const int slot = plot.contains(help->pos()) && m_periods.SlotCount() > 0
                             ? std::min(static_cast<int>((help->pos().x() - plot.left()) /
                                                         plot.width() * m_periods.SlotCount()),
                                        m_periods.SlotCount() - 1)
                             : -1;
        // Ignoring the event while returning true lets Qt offer it to the parent widget.
        if (slot < 0) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        // The rectangle makes Qt hide the tip once the pointer leaves the slot's column, so the
        // next slot gets its own.
        QToolTip::showText(help->globalPos(), PeriodText(m_periods, slot), this,
                           SlotArea(slot).toAlignedRect());
        return true;
    }
    return QWidget::event(event);
}

void HistoryChart::keyPressEvent(QKeyEvent* event) {
    const int count = m_periods.SlotCount();
    if (count == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int last = count - 1;
    // Without a marker the keys start from the newest slot. Left then marks that slot itself
    // instead of the one before it, while Page Up already goes a page back from it.
    const int at = m_marker < 0 ? last : m_marker;
    const int page = PageOf(m_periods.Span().resolution);
    switch (event->key()) {
        case Qt::Key_Left:
            MoveMarker(m_marker < 0 ? last : std::max(at - 1, 0));
            break;
        case Qt::Key_Right:
            MoveMarker(std::min(at + 1, last));
            break;
        case Qt::Key_PageUp:
            MoveMarker(std::max(at - page, 0));
            break;
        case Qt::Key_PageDown:
            MoveMarker(std::min(at + page, last));
            break;
        case Qt::Key_Home:
            MoveMarker(0);
            break;
        case Qt::Key_End:
            MoveMarker(last);
            break;
        default:
            // The base class ignores keys it has no use for, so they go on to the parent, Escape
            // to the dialog among them.
            QWidget::keyPressEvent(event);
    }
}

void HistoryChart::focusOutEvent(QFocusEvent* event) {
    m_marker = -1;
    setAccessibleDescription(m_summary);
    QToolTip::hideText();
    // The base class also asks for a repaint, which takes the marker and the focus frame off the
    // chart.
    QWidget::focusOutEvent(event);
}

void HistoryChart::MoveMarker(int slot) {
    m_marker = slot;
    update();
    TellMarker();
}

// Needs a marked slot. The same text goes to the accessible description and to a tooltip at the
// top of the plot, over the slot's column.
void HistoryChart::TellMarker() {
    const QString text = PeriodText(m_periods, m_marker);
    setAccessibleDescription(text);
    const QRectF area = SlotArea(m_marker);
    QToolTip::showText(mapToGlobal(QPointF(area.center().x(), PlotArea().top()).toPoint()), text,
                       this);
}
