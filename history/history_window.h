// SPDX-License-Identifier: GPL-3.0-or-later
// The History window: for each selected service a chart of the last hour, day, week, month or
// year (the user's choice) and its availability in that span, read through the history's one
// reading interface and redrawn within a second of a change and at each new minute. It exists only
// while it is open: closed, it is gone, with its timer, and telling it of a change costs nothing.
#pragma once

#include <QPointer>
#include <functional>
#include <vector>

#include "system/history_reading.h"

class QWidget;
class HistoryWindowWidget;

class HistoryWindow {
public:
    using Services = std::function<std::vector<int>()>;
    using Clock = std::function<WallClock::time_point()>;

    // `selected` says which services get a chart, read at each redraw.
    HistoryWindow(const HistoryReading& history, Services selected, Clock clock = WallClock::now);
    ~HistoryWindow();
    HistoryWindow(const HistoryWindow&) = delete;
    HistoryWindow& operator=(const HistoryWindow&) = delete;

    // Opens the window, or raises it when it is open.
    void Show();
    // The history has changed: an open window is redrawn within a second.
    void HistoryChanged();
    // The open window, or null.
    QWidget* Widget() const;

private:
    const HistoryReading& m_history;
    Services m_selected;
    Clock m_clock;
    QPointer<HistoryWindowWidget> m_window;
};
