// SPDX-License-Identifier: GPL-3.0-or-later
// The History window on a known history and a fixed clock: each selected service's availability,
// its failed minutes in red at every span and scale, and nothing left of it once closed.
#include "history/history_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPixmap>

#include "history/history_chart.h"
#include "tests/support/process_events.h"

namespace {

using namespace std::chrono;

const WallClock::time_point kNow = sys_days(year(2027) / 1 / 1) + hours(12) + seconds(30);
const MinuteNumber kNowMinute = MinuteOf(kNow);
// Echo's hour: three minutes of the sixty failed, one of them ten minutes ago.
constexpr MinuteNumber kFailedAgo[] = {10, 11, 40};

bool IsRed(QColor colour) {
    return colour.red() > 180 && colour.green() < 90 && colour.blue() < 90;
}

class HistoryWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // The figures below are written with the C locale's decimal point.
        QLocale::setDefault(QLocale::c());
        std::vector<MinuteRow> rows;
        for (MinuteNumber ago = 59; ago >= 1; --ago) {
            const bool failed = std::find(std::begin(kFailedAgo), std::end(kFailedAgo), ago) !=
                                std::end(kFailedAgo);
            rows.push_back(failed ? MinuteRow{.minute = kNowMinute - ago,
                                              .conversations = 1,
                                              .failures = 1,
                                              .lastError = 10061}
                                  : MinuteRow{.minute = kNowMinute - ago,
                                              .minimumUs = 1000 + ago * 100,
                                              .averageUs = 1000 + ago * 100,
                                              .maximumUs = 1000 + ago * 100,
                                              .conversations = 1});
        }
        m_history.Merge(rows);
        m_history.Add(Echo, kNow, true, 0, microseconds(2000));  // the open minute
    }

    std::vector<HistoryChart*> Charts() const {
        std::vector<HistoryChart*> charts;
        for (QWidget* child : m_window.Widget()->findChildren<QWidget*>()) {
            if (auto* chart = dynamic_cast<HistoryChart*>(child)) {
                charts.push_back(chart);
            }
        }
        return charts;
    }
    std::vector<QString> Lines() const {
        std::vector<QString> lines;
        for (const QLabel* label : m_window.Widget()->findChildren<QLabel*>()) {
            if (label->buddy() == nullptr) {
                lines.push_back(label->text());
            }
        }
        return lines;
    }
    QComboBox* Span() const { return m_window.Widget()->findChild<QComboBox*>(); }

    static constexpr int Echo = 0;
    LinkHistory m_history{6};
    std::vector<int> m_selected{0, 2};
    HistoryWindow m_window{m_history, [this] { return m_selected; }, [] { return kNow; }};
};

TEST_F(HistoryWindowTest, EachSelectedServiceHasItsChartAndItsAvailability) {
    m_window.Show();
    ASSERT_NE(m_window.Widget(), nullptr);
    EXPECT_EQ(m_window.Widget()->windowTitle(), "Tethrin History");
    EXPECT_EQ(Charts().size(), 2u);
    // 57 of the hour's 61 conversations completed, the open minute's among them.
    EXPECT_EQ(Lines(), (std::vector<QString>{"Echo: 95.0% available",
                                             "FTP: no conversations in this span"}));

    m_selected = {};
    Span()->setCurrentIndex(2);
    EXPECT_TRUE(Charts().empty());
    EXPECT_EQ(Lines(), std::vector<QString>{"No service is selected."});
}

TEST_F(HistoryWindowTest, FailedMinutesAreRedAtEverySpanAndScale) {
    m_selected = {Echo};
    m_window.Show();
    m_window.Widget()->resize(600, 300);
    ASSERT_TRUE(ProcessEventsUntil([this] { return Charts().front()->width() > 400; }));
    for (int span = 0; span < Span()->count(); ++span) {
        Span()->setCurrentIndex(span);
        HistoryChart* chart = Charts().front();
        for (const qreal scale : {1.0, 2.0}) {
            QPixmap picture(chart->size() * scale);
            picture.setDevicePixelRatio(scale);
            chart->render(&picture);
            const QImage image = picture.toImage();
            const auto at = [&](MinuteNumber minute) {
                const QRectF area = chart->MinuteArea(minute);
                const QPointF point(area.left() + 0.5, chart->FailureStrip().center().y());
                return image.pixelColor((point * scale).toPoint());
            };
            const std::string where =
                Span()->currentText().toStdString() + " at scale " + std::to_string(scale);
            EXPECT_TRUE(IsRed(at(kNowMinute - kFailedAgo[0]))) << where;
            EXPECT_TRUE(IsRed(at(kNowMinute - kFailedAgo[2]))) << where;
            if (span == 0) {
                EXPECT_FALSE(IsRed(at(kNowMinute - 30))) << where;
            }
        }
    }
}

TEST_F(HistoryWindowTest, AClosedWindowIsGoneAndANewOneOpensAgain) {
    m_window.Show();
    QWidget* first = m_window.Widget();
    m_window.Show();
    EXPECT_EQ(m_window.Widget(), first) << "a second Show raises the same window";
    first->close();
    ASSERT_TRUE(ProcessEventsUntil([this] { return m_window.Widget() == nullptr; }));
    m_window.HistoryChanged();
    EXPECT_EQ(m_window.Widget(), nullptr);
    m_window.Show();
    EXPECT_EQ(Charts().size(), 2u);
}

}  // namespace
