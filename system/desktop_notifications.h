// SPDX-License-Identifier: GPL-3.0-or-later
// Notices through the desktop's notification service, org.freedesktop.Notifications on the
// session bus. Every call is asynchronous, so a bus or a service that does not answer never
// holds the program up: each slot has at most one call out, and behind it a close asked for
// meanwhile and the newest notice. No call gives up on its answer while the service may still
// give it: a service that stalls answers late, and the slot goes on from that answer. A notice
// shown in a slot takes the place of the one shown there before (replaces_id), but only while
// the service that gave its id still owns the name and has not said it closed it: an id of a
// service gone, or of a notice gone, may already be another program's. Where the bus has no
// such service, the notice goes to the fallback instead (the tray icon's own message, say), and
// where that cannot show it either, nowhere.
#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class NotificationSignals;
class QDBusServiceWatcher;

struct DesktopNotice {
    enum class Urgency : unsigned char { Low = 0, Normal = 1, Critical = 2 };
    QString summary;
    QString body;
    Urgency urgency = Urgency::Normal;
};

class DesktopNotifications {
public:
    struct Sender {
        QString appName;
        QString iconName;      // the program's icon in the icon theme
        QString desktopEntry;  // the program's desktop entry, without ".desktop"
        QImage picture;        // the same icon, for a program not installed where the theme looks
        // Shows a notice some other way; false when it cannot.
        std::function<bool(const DesktopNotice&)> fallback;
    };

    DesktopNotifications(QDBusConnection connection, Sender sender);
    ~DesktopNotifications();
    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

    // Shows `notice` in place of what `slot` shows.
    void Show(unsigned slot, const DesktopNotice& notice);
    // Takes away what `slot` shows, if anything.
    void Close(unsigned slot);

private:
    struct Slot {
        unsigned id = 0;  // the service's id of what the slot shows; 0 for nothing
        QString giver;    // the unique name of the service that gave the id
        bool calling = false;
        // What is to follow the call that is out: a close of what it shows, then the newest
        // notice.
        bool closing = false;
        std::optional<DesktopNotice> waiting;
    };
    void Send(unsigned slot, const DesktopNotice& notice);
    void SendClose(Slot& slot);
    void Answered(unsigned slot, const DesktopNotice& notice, std::optional<unsigned> id,
                  const QString& giver, bool noService);
    // The service's name has a new owner, or none: no id of another holds any more.
    void OwnerChanged(const QString& owner);
    // The service says a notice of its own has gone.
    void Closed(unsigned id);

    QDBusConnection m_connection;
    Sender m_sender;
    std::map<unsigned, Slot> m_slots;
    std::optional<QString> m_owner;  // the service's owner, once an answer or a change told it
    std::unique_ptr<QDBusServiceWatcher> m_ownerWatch;
    std::unique_ptr<NotificationSignals> m_signals;
    // Owns the calls still out, so that none answers into notifications that have gone.
    QObject m_calls;
};
