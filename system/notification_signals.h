// SPDX-License-Identifier: GPL-3.0-or-later
// Receives the notification service's NotificationClosed signal: Qt D-Bus hands a bus signal only
// to a slot it finds by name, so this one object has a slot and passes the signal on.
#pragma once

#include <QObject>
#include <functional>
#include <utility>

class NotificationSignals final : public QObject {
    Q_OBJECT

public:
    explicit NotificationSignals(std::function<void(unsigned id)> closed)
        : m_closed(std::move(closed)) {}

public slots:
    void NotificationClosed(unsigned id, unsigned reason);

private:
    std::function<void(unsigned id)> m_closed;
};
