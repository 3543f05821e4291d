// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <optional>

#include "history/history_chart.h"
#include "res/resource.h"
#include "services/tag_services.h"
#include "system/window_raise.h"
#include "winapi/resource_text.h"
#include "winapi/string_table.h"

namespace {

constexpr int kRedrawDelayMs = 1000;

struct Span {
    UINT name;
    MinuteNumber minutes;
};
constexpr Span kSpans[] = {
    {IDS_HISTORY_LAST_HOUR, 60},
    {IDS_HISTORY_LAST_DAY, 24 * 60},
    {IDS_HISTORY_LAST_WEEK, 7 * 24 * 60},
};

QString Text(UINT id) {
    return QString::fromStdString(LoadString(id));
}

// "Echo: 99.5% available", never rounded up to 100% while anything failed.
QString AvailabilityLine(int service, const SpanTotals& totals) {
    const std::string name =
        TranslateText("Services", kTagServices[static_cast<std::size_t>(service)].name);
    if (totals.conversations == 0) {
        return QString::fromStdString(FormatText(LoadString(IDS_HISTORY_NO_CONVERSATIONS), {name}));
    }
    const double share = 100.0 * static_cast<double>(totals.conversations - totals.failures) /
                         static_cast<double>(totals.conversations);
    const double tenths = std::floor(share * 10) / 10;
    const QString percent = totals.failures == 0
                                ? QStringLiteral("100%")
                                : QLocale().toString(tenths, 'f', 1) + QLatin1Char('%');
    return QString::fromStdString(
        FormatText(LoadString(IDS_HISTORY_AVAILABILITY), {name, percent.toStdString()}));
}

}  // namespace

class HistoryWindowWidget final : public QWidget {
public:
    HistoryWindowWidget(const LinkHistory& history, HistoryWindow::Services selected,
                        HistoryWindow::Clock clock)
        : m_history(history), m_selected(std::move(selected)), m_clock(std::move(clock)) {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(Text(IDS_HISTORY_CAPTION));
        auto* layout = new QVBoxLayout(this);
        // The size is the user's; charts come and go with the selection without resizing it.
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        auto* choice = new QHBoxLayout;
        auto* label = new QLabel(Text(IDS_HISTORY_SPAN), this);
        m_span = new QComboBox(this);
        for (const Span& span : kSpans) {
            m_span->addItem(Text(span.name));
        }
        label->setBuddy(m_span);
        choice->addWidget(label);
        choice->addWidget(m_span);
        choice->addStretch();
        layout->addLayout(choice);
        m_charts = new QVBoxLayout;
        layout->addLayout(m_charts, 1);
        m_redraw.setSingleShot(true);
        QObject::connect(&m_redraw, &QTimer::timeout, this, [this] { Redraw(); });
        QObject::connect(m_span, &QComboBox::currentIndexChanged, this, [this] { Redraw(); });
        setMinimumSize(320, 200);
        resize(560, 420);
        Redraw();
    }

    void Changed() {
        if (!m_redraw.isActive() || m_redraw.remainingTime() > kRedrawDelayMs) {
            m_redraw.start(kRedrawDelayMs);
        }
    }

private:
    void Rebuild(const std::vector<int>& services) {
        while (QLayoutItem* item = m_charts->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_services = services;
        m_lines.clear();
        m_views.clear();
        if (services.empty()) {
            m_charts->addWidget(new QLabel(Text(IDS_HISTORY_NONE_SELECTED), this));
            m_charts->addStretch();
            return;
        }
        for (std::size_t i = 0; i < services.size(); ++i) {
            m_lines.push_back(new QLabel(this));
            m_views.push_back(new HistoryChart(this));
            m_views.back()->setAccessibleName(QString::fromStdString(TranslateText(
                "Services", kTagServices[static_cast<std::size_t>(services[i])].name)));
            m_charts->addWidget(m_lines.back());
            m_charts->addWidget(m_views.back(), 1);
        }
    }

    void Redraw() {
        const std::vector<int> services = m_selected();
        if (services != m_services) {
            Rebuild(services);
        }
        const MinuteNumber minutes = kSpans[std::max(m_span->currentIndex(), 0)].minutes;
        const MinuteNumber now = MinuteOf(m_clock());
        const MinuteNumber first = now >= minutes - 1 ? now - (minutes - 1) : 0;
        for (std::size_t i = 0; i < services.size(); ++i) {
            std::vector<MinuteRow> rows = m_history.RowsOf(services[i], first);
            m_lines[i]->setText(AvailabilityLine(services[i], LinkHistory::Totals(rows)));
            m_views[i]->SetRows(std::move(rows), first, minutes);
        }
        // With no results coming (the service stopped), the span still moves on each minute.
        const auto intoMinute = m_clock().time_since_epoch() % std::chrono::minutes(1);
        m_redraw.start(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::minutes(1) - intoMinute)
                                            .count()));
    }

    const LinkHistory& m_history;
    HistoryWindow::Services m_selected;
    HistoryWindow::Clock m_clock;
    QComboBox* m_span = nullptr;
    QVBoxLayout* m_charts = nullptr;
    std::optional<std::vector<int>> m_services;  // those the charts are for; none before the first
    std::vector<QLabel*> m_lines;
    std::vector<HistoryChart*> m_views;
    QTimer m_redraw;
};

HistoryWindow::HistoryWindow(const LinkHistory& history, Services selected, Clock clock)
    : m_history(history), m_selected(std::move(selected)), m_clock(std::move(clock)) {}

HistoryWindow::~HistoryWindow() {
    delete m_window.data();
}

void HistoryWindow::Show() {
    if (!m_window) {
        m_window = new HistoryWindowWidget(m_history, m_selected, m_clock);
    }
    m_window->show();
    RaiseWindow(m_window);
}

void HistoryWindow::HistoryChanged() {
    if (m_window) {
        m_window->Changed();
    }
}

QWidget* HistoryWindow::Widget() const {
    return m_window.data();
}
