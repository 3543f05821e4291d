// SPDX-License-Identifier: GPL-3.0-or-later
// A desktop notification service for tests: it owns org.freedesktop.Notifications on a private
// bus, answers Notify, CloseNotification, GetCapabilities and GetServerInformation as a real one
// does (a notice that replaces another keeps its id; a close says so in NotificationClosed), and
// records every call. It can hold its answers back, as a service that hangs does, close a notice
// as a user who dismisses it does, and show one of another program's. A test restarts the
// service by making a new one once the old has gone: its ids begin again at 1.
//
// The service answers on a thread of its own, so the test may wait while the program calls it.
#pragma once

#include <QImage>
#include <QString>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

class QThread;
class NotificationsObject;

struct RecordedNotify {
    QString appName;
    unsigned replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    int urgency = -1;  // the hint's byte; -1 without one
    QString desktopEntry;
    QImage picture;  // image-data, or null
    int expireTimeout = 0;
    unsigned id = 0;  // what the service answered
};

struct RecordedCall {
    enum class Kind { Notify, Close };
    Kind kind;
    RecordedNotify notify;  // Notify
    unsigned closedId = 0;  // Close
};

class NotificationServer {
public:
    // Connects to the bus and takes the service's name; throws std::runtime_error if it cannot.
    explicit NotificationServer(const std::string& busAddress);
    ~NotificationServer();
    NotificationServer(const NotificationServer&) = delete;
    NotificationServer& operator=(const NotificationServer&) = delete;

    std::vector<RecordedCall> Calls() const;
    // The Notify calls alone.
    std::vector<RecordedNotify> Notices() const;
    // True once `count` calls have come within `limit`.
    bool WaitForCalls(std::size_t count, std::chrono::milliseconds limit) const;

    // While held, Notify is recorded but not answered; releasing answers every held call.
    void HoldAnswers();
    void ReleaseAnswers();
    // The user dismisses notice `id`: NotificationClosed with reason 2.
    void Dismiss(unsigned id);
    // Another program's notice, not recorded; returns its id.
    unsigned ShowOthers();

private:
    QString m_connectionName;
    std::unique_ptr<QThread> m_thread;
    NotificationsObject* m_object;  // lives on m_thread, deleted there
};
