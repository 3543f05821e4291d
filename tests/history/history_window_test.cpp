// SPDX-License-Identifier: GPL-3.0-or-later
// The History window on a known history and a fixed clock, on a 1280x800 screen: each selected
// service's availability over exactly its span, room for six charts, the size the user gives it,
// each span read at its resolution, failed periods in a red band that follows the palette, and
// the window and its charts by keyboard and to assistive technology.
#include "history/history_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QToolTip>

#include "history/chart_colours.h"
#include "history/history_chart.h"
#include "services/tag_services.h"
#include "system/link_history.h"
#include "tests/support/process_events.h"
#include "tests/support/qt_messages.h"

// Texts in failures as text.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using namespace std::chrono;

const WallClock::time_point kNow = sys_days(year(2027) / 1 / 1) + hours(12) + seconds(30);
// MinuteOf drops the half minute, which leaves 12:00 as the open minute. Clock times in the
// expected texts are this instant read as UTC.
const MinuteNumber kNowMinute = MinuteOf(kNow);
// Echo's hour: these minutes failed, and the open one (12:00) fails too; so did the minute just
// before the hour, which is not the hour's.
constexpr MinuteNumber kFailedAgo[] = {10, 11, 40, 60};
// The service's number, used both in the history's rows and in the list of selected services.
constexpr int kEcho = 0;

// A loose test for red, for a picture whose exact failure colour is not worked out.
bool IsRed(QColor colour) {
    return colour.red() > 180 && colour.green() < 90 && colour.blue() < 90;
}

// Says what it was asked for, and answers every span with one failed period at its resolution
// or, where `coarse` says so, with one of a day.
class RecordingReading final : public HistoryReading {
public:
    struct Asked {
        MinuteNumber first;
        MinuteNumber end;
        HistoryResolution resolution;
    };
    // The row starts at the first minute asked for, and all its conversations failed. With
    // `coarse` it is 1440 minutes long whatever the resolution, so in an hourly span it fills 24
    // slots.
    std::vector<HistoryPeriod> Periods(int, MinuteNumber first, MinuteNumber end,
                                       HistoryResolution resolution) const override {
        asked.push_back({first, end, resolution});
        const MinuteNumber length = coarse ? 24 * 60 : PeriodMinutes(resolution);
        return {{.start = first, .minutes = length, .conversations = 4, .failures = 4}};
    }
    // Mutable because the interface's read is const. A test clears it before each change of span,
    // so its size then counts the reads that change caused.
    mutable std::vector<Asked> asked;
    bool coarse = false;
};

// Holds a seeded history, a selection and a window that reads both through the fixed clock. Echo
// and service 5 get a row for each of the 60 minutes before 12:00, while service 2, also selected
// by default, has none and so shows the empty case. The window asks for the selection through a
// callback: a test changes m_selected, then opens the window or picks another span to make it
// count.
class HistoryWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // The figures below are written with the C locale's decimal point.
        QLocale::setDefault(QLocale::c());
        std::vector<MinuteRow> rows;
        // Oldest first, from 11:00 to 11:59. The open minute is added separately below.
        for (MinuteNumber ago = 60; ago >= 1; --ago) {
            const bool failed = std::find(std::begin(kFailedAgo), std::end(kFailedAgo), ago) !=
                                std::end(kFailedAgo);
            // The step of 5 gives services 0 and 5. Service 5 is not selected by default, so its
            // rows must not show up in Echo's figures.
            for (std::uint8_t service = 0; service < 6; service += 5) {
                // Each answered minute has its own time, 0.1 ms more for each minute back: 11:59
                // has 1.1 ms and 11:01 has 6.9 ms. A marker one slot off would therefore show
                // another figure.
                rows.push_back(failed ? MinuteRow{.minute = kNowMinute - ago,
                                                  .conversations = 1,
                                                  .failures = 1,
                                                  .lastError = 10061,
                                                  .service = service}
                                      : MinuteRow{.minute = kNowMinute - ago,
                                                  .minimumUs = 1000 + ago * 100,
                                                  .averageUs = 1000 + ago * 100,
                                                  .maximumUs = 1000 + ago * 100,
                                                  .conversations = 1,
                                                  .service = service});
            }
        }
        m_history.Merge(rows);
        m_history.Add(kEcho, kNow, false, 10060, std::nullopt);  // the open minute
    }
    // The application's palette outlives a test, so one that changed it would colour the tests
    // after it.
    void TearDown() override { QApplication::setPalette(m_palette); }

    QWidget* Window() const { return m_window.Widget(); }
    // Searched afresh on each call, so charts that came or went with a change of span are seen.
    // The first is that of the first selected service.
    std::vector<HistoryChart*> Charts() const {
        // No meta-object of its own: found by its C++ type.
        std::vector<HistoryChart*> charts;
        for (QWidget* child : Window()->findChildren<QWidget*>()) {
            if (auto* chart = dynamic_cast<HistoryChart*>(child)) {
                charts.push_back(chart);
            }
        }
        return charts;
    }
    std::vector<QString> Lines() const {
        std::vector<QString> lines;
        for (const QLabel* label : Window()->findChildren<QLabel*>()) {
            // A label with a buddy names a control, here the span's box, and is no service's line.
            if (label->buddy() == nullptr) {
                lines.push_back(label->text());
            }
        }
        return lines;
    }
    QComboBox* Span() const { return Window()->findChild<QComboBox*>(); }
    // Waits until the window is exposed, so that sizes read afterwards are the layout's. It
    // returns void because the ASSERT macros need that.
    void ShowLaidOut() {
        m_window.Show();
        ASSERT_NE(Window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    }

    // Taken when the fixture is made, before a test body can replace the application's palette.
    const QPalette m_palette = QApplication::palette();
    LinkHistory m_history{kTagServiceCount};
    std::vector<int> m_selected{kEcho, 2};
    // Declared last and so destroyed first, while the history and the selection it refers to still
    // exist.
    HistoryWindow m_window{m_history, [this] { return m_selected; }, [] { return kNow; }};
};

TEST_F(HistoryWindowTest, TheLastHourIsItsSixtyMinutesWithTheOpenOne) {
    ShowLaidOut();
    EXPECT_EQ(Window()->windowTitle(), "Tethrin History");
    // Of 12:00 and the 59 minutes before it, four failed: 11:20, 11:49, 11:50 and 12:00.
    EXPECT_EQ(Lines(), (std::vector<QString>{"Echo: 93.3% available",
                                             "FTP: no conversations in this span"}));
    const SpanPeriods& hour = Charts().front()->Periods();
    EXPECT_EQ(hour.SlotCount(), 60);
    // The first slot is 11:01, which leaves out the failure at 11:00. With 4 of 60 minutes failed,
    // 56 / 60 gives the 93.3% above.
    EXPECT_EQ(hour.SlotStart(0), kNowMinute - 59);
    ASSERT_NE(hour.At(59), nullptr);
    EXPECT_EQ(hour.At(59)->failures, 1u);

    // The change of span makes the window ask for the selection again. `hour` refers into a chart
    // that goes with it, so it must not be read after this.
    m_selected = {};
    Span()->setCurrentIndex(2);
    EXPECT_TRUE(Charts().empty());
    EXPECT_EQ(Lines(), std::vector<QString>{"No service is selected."});
}

TEST_F(HistoryWindowTest, SixChartsHaveRoomOnALaptopsScreenAndTheUsersSizeIsKept) {
    const QRect room = QApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(room.size(), QSize(1280, 800)) << "run through ctest, which gives the screen";
    m_selected = {0, 1, 2, 3, 4, 5};
    ShowLaidOut();
    ASSERT_TRUE(ProcessEventsUntil([this] { return Charts().size() == 6; }));
    // The frame counts too: the title bar has to fit on the screen with the charts.
    EXPECT_LE(Window()->frameGeometry().height(), room.height());
    for (const HistoryChart* chart : Charts()) {
        EXPECT_GE(chart->PlotArea().height(), HistoryChart::kLeastPlotHeight);
    }
    // Two charts: the window is as tall as they want, and nothing scrolls.
    Window()->close();
    // Closing deletes the window from the event loop, so a new one can be opened after events have
    // run.
    ASSERT_TRUE(ProcessEventsUntil([this] { return Window() == nullptr; }));
    m_selected = {0, 1};
    ShowLaidOut();
    EXPECT_LT(Window()->height(), room.height() / 2);
    EXPECT_FALSE(Window()->findChild<QScrollArea*>()->verticalScrollBar()->isVisible());
    for (const HistoryChart* chart : Charts()) {
        EXPECT_GE(chart->height(), chart->sizeHint().height());
    }

    // From here on the size is the user's. Going to six charts and then to one tries both
    // directions: the window must neither grow for the many nor shrink for the few.
    Window()->resize(900, 700);
    ASSERT_TRUE(ProcessEventsUntil([this] { return Window()->size() == QSize(900, 700); }));
    m_selected = {0, 1, 2, 3, 4, 5};
    Span()->setCurrentIndex(4);
    m_selected = {3};
    Span()->setCurrentIndex(1);
    // Whatever the new charts ask of the layout is done before the size is read.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_EQ(Window()->size(), QSize(900, 700));
}

TEST_F(HistoryWindowTest, EachSpanIsReadAtItsResolutionAndACoarserAnswerFillsItsPeriods) {
    // Declared before the window, which reads from it until it is destroyed.
    RecordingReading reading;
    m_selected = {kEcho};
    HistoryWindow window(
        reading, [this] { return m_selected; }, [] { return kNow; });
    window.Show();
    auto* span = window.Widget()->findChild<QComboBox*>();
    ASSERT_EQ(span->count(), 5);
    const HistoryResolution resolutions[] = {HistoryResolution::Minutes, HistoryResolution::Hours,
                                             HistoryResolution::Hours, HistoryResolution::Hours,
                                             HistoryResolution::Days};
    const MinuteNumber lengths[] = {60, 24 * 60, 7 * 24 * 60, 30 * 24 * 60, 365 * 24 * 60};
    // Counts down because a combo box signals only a changed index. The window opens on the first
    // span, so starting at 0 would cause no read, while starting at 4 makes every step a change.
    for (int i = 4; i >= 0; --i) {
        reading.asked.clear();
        span->setCurrentIndex(i);
        // One service is selected, so one change of span must cause exactly one read.
        ASSERT_EQ(reading.asked.size(), 1u) << i;
        EXPECT_EQ(reading.asked[0].resolution, resolutions[i]) << i;
        EXPECT_EQ(reading.asked[0].end - reading.asked[0].first, lengths[i]) << i;
        // The end is exclusive, so being past the current minute means that the open period is
        // included.
        EXPECT_GT(reading.asked[0].end, kNowMinute) << i;
    }

    // A week of hours answered with a day's period: the day's hours are all failed.
    reading.coarse = true;
    // The loop left the box at 0, so this is a change and causes a read with the coarse answer.
    span->setCurrentIndex(2);
    HistoryChart* chart = nullptr;
    for (QWidget* child : window.Widget()->findChildren<QWidget*>()) {
        chart = chart != nullptr ? chart : dynamic_cast<HistoryChart*>(child);
    }
    ASSERT_NE(chart, nullptr);
    window.Widget()->resize(1000, 300);
    // A week has 168 slots. The width gives each a few pixels, so that the middle of a slot is
    // clearly its own.
    ASSERT_TRUE(ProcessEventsUntil([chart] { return chart->width() > 700; }));
    QPixmap picture(chart->size());
    chart->render(&picture);
    const QImage image = picture.toImage();
    // The first, a middle and the last hour of the one day's row.
    for (const int slot : {0, 12, 23}) {
        const QRectF area = chart->SlotArea(slot);
        EXPECT_TRUE(IsRed(image.pixelColor(
            QPointF(area.center().x(), chart->FailureBand().center().y()).toPoint())))
            << slot;
    }
    // The day ends with slot 23, so its failure must not spread to later hours.
    EXPECT_EQ(chart->Periods().At(30), nullptr);
}

TEST_F(HistoryWindowTest, FailedPeriodsAreMarkedAtEverySpanAndScaleInThePalettesColours) {
    m_selected = {kEcho};
    ShowLaidOut();
    Window()->resize(600, 300);
    ASSERT_TRUE(ProcessEventsUntil([this] { return Charts().front()->width() > 400; }));
    QPalette dark(QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::Highlight, QColor(0x20, 0x5d, 0x84));
    for (const QPalette& palette : {m_palette, dark}) {
        // The palette changes while the window is open, as a desktop's dark mode does.
        QApplication::setPalette(palette);
        // The new palette reaches the chart through events; reading its colours sooner could give
        // the old ones.
        ASSERT_TRUE(ProcessEventsUntil([&] {
            return Charts().front()->palette().color(QPalette::Base) ==
                   palette.color(QPalette::Base);
        }));
        const ChartColours colours = ChartColoursFor(Charts().front()->palette());
        // The second palette starts with the box at the last span, so the loop brings it back to
        // the first.
        for (int span = 0; span < Span()->count(); ++span) {
            Span()->setCurrentIndex(span);
            HistoryChart* chart = Charts().front();
            for (const qreal scale : {1.0, 2.0}) {
                // The picture has scale times as many pixels each way, and the pixel ratio lets
                // the chart go on drawing in its own coordinates.
                QPixmap picture(chart->size() * scale);
                picture.setDevicePixelRatio(scale);
                chart->render(&picture);
                const QImage image = picture.toImage();
                // Finds the slot's middle in the chart's coordinates and multiplies by the scale
                // to get the pixel: (100, 20) at scale 2 is pixel (200, 40).
                const auto at = [&](MinuteNumber minute) {
                    const QRectF area = chart->SlotArea(chart->Periods().SlotOf(minute));
                    const QPointF point(area.center().x(), chart->FailureBand().center().y());
                    return image.pixel((point * scale).toPoint());
                };
                const std::string where =
                    Span()->currentText().toStdString() + " at scale " + std::to_string(scale);
                // 11:50 is a slot of its own in the last hour, falls into the failed 11:00 hour in
                // the hourly spans, and shares the day's slot with 12:00 in the year.
                EXPECT_EQ(at(kNowMinute - kFailedAgo[0]), colours.failure.rgb()) << where;
                EXPECT_EQ(at(kNowMinute), colours.failure.rgb()) << where;
                // 11:27 was answered, so the band shows the bare plot there. In coarser spans its
                // period also holds failures and is red.
                if (span == 0) {
                    EXPECT_EQ(at(kNowMinute - 33), colours.plot.rgb()) << where;
                }
            }
        }
    }
}

TEST_F(HistoryWindowTest, EscapeAndControlWCloseIt) {
    for (const QKeyCombination key :
         {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
        ShowLaidOut();
        // A widget can hold the keyboard focus only in the active window.
        QApplication::setActiveWindow(Window());
        // The keys must close the window even while a chart, which handles keys itself, has the
        // focus.
        Charts().front()->setFocus();
        ASSERT_TRUE(ProcessEventsUntil([this] { return Charts().front()->hasFocus(); }));
        // Sent to the window's handle, so that Qt routes the key to the focused widget and the
        // shortcuts as it does a typed one.
        QTest::keyClick(Window()->windowHandle(), key.key(), key.keyboardModifiers());
        EXPECT_TRUE(ProcessEventsUntil([this] { return Window() == nullptr; }))
            << QKeySequence(key).toString().toStdString();
    }
}

TEST_F(HistoryWindowTest, AChartIsNamedAndDescribedAndItsMarkerTellsEachPeriod) {
    ShowLaidOut();
    QApplication::setActiveWindow(Window());
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Window());
    EXPECT_EQ(window->role(), QAccessible::Dialog);
    EXPECT_EQ(window->text(QAccessible::Name), "Tethrin History");

    HistoryChart* echo = Charts().front();
    QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(echo);
    EXPECT_EQ(chart->role(), QAccessible::Chart);
    EXPECT_EQ(chart->text(QAccessible::Name), "Echo");
    // The average is over the 56 answered minutes: they lie 1709 / 56 = 30.5 minutes back on
    // average, which gives 1000 + 3052 us, or 4.1 ms. The failures at 11:49 and 11:50 touch and
    // make the run of 2 minutes.
    const QString summary =
        "Last hour: 93.3% available, average response time: 4.1 ms, failed periods: 4, the "
        "longest 2 min from 11:49";
    EXPECT_EQ(chart->text(QAccessible::Description), summary);
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(Charts().back())->text(QAccessible::Description),
        "Last hour: no conversations in this span");

    ExpectedQtWarning raise("does not support raise()");  // the tooltip's, offscreen
    // Starts from the span's box, so that one Tab shows the chart to be the next stop in the focus
    // order.
    Span()->setFocus();
    ASSERT_TRUE(ProcessEventsUntil([this] { return Span()->hasFocus(); }));
    QTest::keyClick(Span(), Qt::Key_Tab);
    ASSERT_TRUE(echo->hasFocus());
    struct Step {
        Qt::Key key;
        int marker;
        const char* text;
    };
    // The order matters, as each step starts where the one before left the marker. The first Left,
    // with no marker yet, goes to the open minute, and Left at slot 0 stays there. Slot n lies 59
    // - n minutes back: slot 1 is 58 back, 1000 + 5800 us, or 6.8 ms.
    const Step steps[] = {
        {Qt::Key_Left, 59, "12:00: average response time: none, conversations: 1, failed: 1"},
        {Qt::Key_Left, 58, "11:59: average response time: 1.1 ms, conversations: 1, failed: 0"},
        {Qt::Key_Home, 0, "11:01: average response time: 6.9 ms, conversations: 1, failed: 0"},
        {Qt::Key_Left, 0, "11:01: average response time: 6.9 ms, conversations: 1, failed: 0"},
        {Qt::Key_Right, 1, "11:02: average response time: 6.8 ms, conversations: 1, failed: 0"},
        {Qt::Key_End, 59, "12:00: average response time: none, conversations: 1, failed: 1"},
    };
    for (const Step& step : steps) {
        QTest::keyClick(echo, step.key);
        EXPECT_EQ(echo->Marker(), step.marker) << step.text;
        // While a marker is set, the description is that period's text in place of the summary,
        // and the tooltip shows the same words.
        EXPECT_EQ(chart->text(QAccessible::Description).toStdString(), step.text);
        EXPECT_EQ(QToolTip::text().toStdString(), step.text);
    }
    // The pointer over a period tells the same.
    const QRectF area = echo->SlotArea(40);
    // Slot 40 is 19 minutes before 12:00, so 11:41 with 1000 + 1900 us, or 2.9 ms.
    const QPoint over = area.center().toPoint();
    QHelpEvent hover(QEvent::ToolTip, over, echo->mapToGlobal(over));
    // sendEvent returns once the chart has handled the event, so the tooltip can be read at once.
    QApplication::sendEvent(echo, &hover);
    EXPECT_EQ(QToolTip::text().toStdString(),
              "11:41: average response time: 2.9 ms, conversations: 1, failed: 0");

    QTest::keyClick(echo, Qt::Key_Tab);
    EXPECT_FALSE(echo->hasFocus());
    // Losing the focus takes the marker away, -1 being none, and brings the summary back as the
    // description.
    EXPECT_EQ(echo->Marker(), -1);
    EXPECT_EQ(chart->text(QAccessible::Description), summary);
}

TEST_F(HistoryWindowTest, AClosedWindowIsGoneAndANewOneOpensAgain) {
    m_window.Show();
    QWidget* first = Window();
    m_window.Show();
    EXPECT_EQ(Window(), first) << "a second Show raises the same window";
    first->close();
    ASSERT_TRUE(ProcessEventsUntil([this] { return Window() == nullptr; }));
    // News of the history with no window open must neither fail nor open one.
    m_window.HistoryChanged();
    EXPECT_EQ(Window(), nullptr);
    m_window.Show();
    // The new window reads the selection again and has a chart for each of the two services, even
    // the one with no rows.
    EXPECT_EQ(Charts().size(), 2u);
}

}  // namespace
