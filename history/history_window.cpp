// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_window.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "history/chart_texts.h"
#include "history/history_chart.h"
#include "history/history_spans.h"
#include "res/resource.h"
#include "services/tag_services.h"
#include "system/window_raise.h"
#include "winapi/resource_text.h"
#include "winapi/string_table.h"

namespace {

// Shows a dialog with an availability line and a chart for each selected service, and keeps it
// current while it is open. Redraw does the whole refresh: it asks for the selection, rebuilds the
// rows if that differs, reads the chosen span's periods, hands them to the charts and sets the
// timer for the next minute. Changed brings that timer forward when new results arrive.
// HistoryWindow creates the dialog on demand and passes it the history by reference, so the
// history must outlive both.
constexpr int kRedrawDelayMs = 1000;
constexpr int kDefaultWidth = 640;

QString Text(UINT id) {
    return QString::fromStdString(LoadString(id));
}

// `service` must be a valid index into kTagServices; it isn't checked here.
QString ServiceName(int service) {
    return QString::fromStdString(
        TranslateText("Services", kTagServices[static_cast<std::size_t>(service)].name));
}

}  // namespace

// A dialog to the desktop: announced as a window of its own with its title, and Escape closes it.
class HistoryWindowWidget final : public QDialog {
public:
    HistoryWindowWidget(const HistoryReading& history, HistoryWindow::Services selected,
                        HistoryWindow::Clock clock)
        : m_history(history), m_selected(std::move(selected)), m_clock(std::move(clock)) {
        // Closing destroys the dialog with its charts and timer; a later Show builds a new one.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(Text(IDS_HISTORY_CAPTION));
        auto* layout = new QVBoxLayout(this);
        // The size is the user's; charts come and go with the selection without resizing it.
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        auto* choice = new QHBoxLayout;
        auto* label = new QLabel(Text(IDS_HISTORY_SPAN), this);
        m_span = new QComboBox(this);
        for (const HistorySpan& span : kHistorySpans) {
            m_span->addItem(Text(span.name));
        }
        label->setBuddy(m_span);
        choice->addWidget(label);
        choice->addWidget(m_span);
        choice->addStretch();
        layout->addLayout(choice);

        m_scroll = new QScrollArea(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        // The charts fill the area's width and share spare height; scrolling starts once they no
        // longer fit at their least height.
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab goes from the span to the charts; the area scrolls to the one that takes it.
        m_scroll->setFocusPolicy(Qt::NoFocus);
        auto* charts = new QWidget(m_scroll);
        m_charts = new QVBoxLayout(charts);
        m_charts->setContentsMargins(0, 0, 0, 0);
        m_scroll->setWidget(charts);
        layout->addWidget(m_scroll, 1);

        auto* closing = new QShortcut(this);
        QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Close);
        // Ctrl+W is added only where the platform's own closing keys don't include it.
        if (const QKeySequence ctrlW(Qt::CTRL | Qt::Key_W); !keys.contains(ctrlW)) {
            keys.append(ctrlW);
        }
        closing->setKeys(keys);
        QObject::connect(closing, &QShortcut::activated, this, &QWidget::close);

        // Single shot, as each Redraw works out the wait for the next one.
        m_redraw.setSingleShot(true);
        QObject::connect(&m_redraw, &QTimer::timeout, this, [this] { Redraw(); });
        // Connected only after the box is filled: its first item changes the current index, which
        // would run Redraw before m_charts exists.
        QObject::connect(m_span, &QComboBox::currentIndexChanged, this, [this] { Redraw(); });
        setMinimumSize(320, 200);
        // Must come before the resize, since DefaultSize measures the charts that this creates.
        Redraw();
        resize(DefaultSize());
    }

    // A redraw due within a second is left alone, so a stream of results can't keep putting it
    // off. With 40 s left the timer restarts at 1 s; a change 300 ms later finds 700 ms left and
    // does nothing.
    void Changed() {
        if (!m_redraw.isActive() || m_redraw.remainingTime() > kRedrawDelayMs) {
            m_redraw.start(kRedrawDelayMs);
        }
    }

private:
    // Tall enough for every chart at its preferred height, up to what the screen has room for
    // (the title bar's height kept back); the charts scroll beyond that.
    QSize DefaultSize() const {
        const QMargins margins = layout()->contentsMargins();
        const int wanted = margins.top() + margins.bottom() + m_span->sizeHint().height() +
                           layout()->spacing() + m_scroll->widget()->sizeHint().height();
        const QRect room = screen()->availableGeometry();
        const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
        return {std::min(kDefaultWidth, room.width()), std::min(wanted, room.height() - titleBar)};
    }

    void Rebuild(const std::vector<int>& services) {
        // Deleting a layout item doesn't delete its widget, so both go. A stretch has no widget,
        // and deleting null does nothing.
        while (QLayoutItem* item = m_charts->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // Set before the early return, so that an empty selection counts as built and isn't
        // rebuilt at each redraw.
        m_services = services;
        m_lines.clear();
        m_views.clear();
        if (services.empty()) {
            m_charts->addWidget(new QLabel(Text(IDS_HISTORY_NONE_SELECTED)));
            m_charts->addStretch();
            return;
        }
        for (const int service : services) {
            m_lines.push_back(new QLabel);
            m_views.push_back(new HistoryChart);
            m_views.back()->setAccessibleName(ServiceName(service));
            m_charts->addWidget(m_lines.back());
            // The layout gives the label and chart their parent, which then owns them. Only charts
            // have a stretch factor, so they take the spare height in equal parts.
            m_charts->addWidget(m_views.back(), 1);
        }
    }

    void Redraw() {
        const std::vector<int> services = m_selected();
        // An optional without a value differs from every vector, even an empty one, so the first
        // call always builds the rows.
        if (services != m_services) {
            Rebuild(services);
        }
        // The index is -1 while nothing is chosen; the first span serves then.
        const HistorySpan& span = kHistorySpans[std::max(m_span->currentIndex(), 0)];
        const SpanMinutes minutes = SpanEndingAt(span, MinuteOf(m_clock()));
        for (std::size_t i = 0; i < services.size(); ++i) {
            SpanPeriods periods(
                m_history.Periods(services[i], minutes.first, minutes.end, minutes.resolution),
                minutes);
            // The summary is read before the next line moves the periods away.
            m_lines[i]->setText(AvailabilityLine(ServiceName(services[i]), periods.Summary()));
            m_views[i]->SetPeriods(std::move(periods), Text(span.name));
        }
        // With no results coming (the service stopped), the span still moves on each minute.
        const auto intoMinute = m_clock().time_since_epoch() % std::chrono::minutes(1);
        // At 45.25 s into a minute the wait is 14750 ms. Starting the timer also replaces a wait
        // still running, such as after a change of span.
        m_redraw.start(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::minutes(1) - intoMinute)
                                            .count()));
    }

    const HistoryReading& m_history;
    HistoryWindow::Services m_selected;
    HistoryWindow::Clock m_clock;
    QComboBox* m_span = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_charts = nullptr;
    std::optional<std::vector<int>> m_services;  // those the charts are for; none before the first
    // Parallel to m_views and to the services in m_services; Rebuild fills all three together.
    // Qt's parents own the widgets, so these pointers are cleared whenever the widgets are
    // deleted.
    std::vector<QLabel*> m_lines;
    std::vector<HistoryChart*> m_views;
    QTimer m_redraw;
};

HistoryWindow::HistoryWindow(const HistoryReading& history, Services selected, Clock clock)
    : m_history(history), m_selected(std::move(selected)), m_clock(std::move(clock)) {}

HistoryWindow::~HistoryWindow() {
    // The dialog has no parent to delete it. If it was already closed the pointer is null and
    // nothing happens.
    delete m_window.data();
}

void HistoryWindow::Show() {
    // An open window is reused, keeping its span and size, and just brought to the front.
    if (!m_window) {
        m_window = new HistoryWindowWidget(m_history, m_selected, m_clock);
    }
    m_window->show();
    RaiseWindow(m_window);
}

void HistoryWindow::HistoryChanged() {
    // Nothing to do while closed: a new window reads the history when it is built.
    if (m_window) {
        m_window->Changed();
    }
}

QWidget* HistoryWindow::Widget() const {
    // Null while no window is open.
    return m_window.data();
}
