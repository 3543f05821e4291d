// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/desktop_notifications.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QTimer>
#include <QVariantMap>
#include <limits>
#include <utility>

#include "system/notification_signals.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The service's own choice of how long a notice stays.
constexpr int kServerExpiry = -1;
// A call waits for its answer for as long as the service may give it: one that stalls answers
// late, and one that ends or drops off the bus has the bus say so.
constexpr int kNoTimeLimit = std::numeric_limits<int>::max();

// image-data: width, height, row stride, alpha, bits per sample, channels, RGBA bytes.
QVariant ImageHint(const QImage& picture) {
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    QDBusArgument argument;
    argument.beginStructure();
    argument << rgba.width() << rgba.height() << static_cast<int>(rgba.bytesPerLine()) << true << 8
             << 4
             << QByteArray(reinterpret_cast<const char*>(rgba.constBits()),
                           static_cast<qsizetype>(rgba.sizeInBytes()));
    argument.endStructure();
    return QVariant::fromValue(argument);
}

// An answer that says the bus has no notification service, as opposed to one that is slow.
bool NoService(const QDBusError& error) {
    return error.type() != QDBusError::NoReply && error.type() != QDBusError::Timeout;
}

}  // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection connection, Sender sender)
    : m_connection(std::move(connection)),
      m_sender(std::move(sender)),
      m_signals(std::make_unique<NotificationSignals>([this](unsigned id) { Closed(id); })) {
    if (!m_connection.isConnected()) {
        return;
    }
    m_ownerWatch = std::make_unique<QDBusServiceWatcher>(kService, m_connection,
                                                         QDBusServiceWatcher::WatchForOwnerChange);
    QObject::connect(
        m_ownerWatch.get(), &QDBusServiceWatcher::serviceOwnerChanged, m_ownerWatch.get(),
        [this](const QString&, const QString&, const QString& owner) { OwnerChanged(owner); });
    // Qt D-Bus finds a bus signal's slot by name alone.
    m_connection.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"),
                         m_signals.get(), SLOT(NotificationClosed(uint, uint)));
}

DesktopNotifications::~DesktopNotifications() {
    if (m_connection.isConnected()) {
        m_connection.disconnect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"),
                                m_signals.get(), SLOT(NotificationClosed(uint, uint)));
    }
}

void DesktopNotifications::Show(unsigned slot, const DesktopNotice& notice) {
    Slot& state = m_slots[slot];
    if (state.calling) {
        state.waiting = notice;
        return;
    }
    Send(slot, notice);
}

void DesktopNotifications::Close(unsigned slot) {
    Slot& state = m_slots[slot];
    if (state.calling) {
        state.closing = true;
        state.waiting.reset();
        return;
    }
    SendClose(state);
}

void DesktopNotifications::Send(unsigned slot, const DesktopNotice& notice) {
    Slot& state = m_slots[slot];
    state.calling = true;
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"),
                 QVariant::fromValue(static_cast<uchar>(notice.urgency)));
    hints.insert(QStringLiteral("desktop-entry"), m_sender.desktopEntry);
    if (!m_sender.picture.isNull()) {
        hints.insert(QStringLiteral("image-data"), ImageHint(m_sender.picture));
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << m_sender.appName << state.id << m_sender.iconName << notice.summary << notice.body
         << QStringList() << hints << kServerExpiry;
    if (!m_connection.isConnected()) {
        // No bus at all: nothing will answer, and no pending call would ever finish.
        QTimer::singleShot(0, &m_calls, [this, slot, notice] {
            Answered(slot, notice, std::nullopt, QString(), true);
        });
        return;
    }
    auto* watcher =
        new QDBusPendingCallWatcher(m_connection.asyncCall(call, kNoTimeLimit), &m_calls);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_calls,
                     [this, slot, notice](QDBusPendingCallWatcher* answered) {
                         answered->deleteLater();
                         const QDBusPendingReply<unsigned> reply = *answered;
                         if (reply.isError()) {
                             Answered(slot, notice, std::nullopt, QString(),
                                      NoService(reply.error()));
                         } else {
                             Answered(slot, notice, reply.value(), reply.reply().service(), false);
                         }
                     });
}

void DesktopNotifications::SendClose(Slot& state) {
    if (state.id == 0) {
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("CloseNotification"));
    call << state.id;
    state.id = 0;
    // Nothing waits on the answer: a notice already gone is all a close can fail on.
    m_connection.asyncCall(call, kNoTimeLimit);
}

void DesktopNotifications::Answered(unsigned slot, const DesktopNotice& notice,
                                    std::optional<unsigned> id, const QString& giver,
                                    bool noService) {
    Slot& state = m_slots[slot];
    state.calling = false;
    if (id && !m_owner) {
        m_owner = giver;
    }
    // An answer from a service that has given the name up since shows nowhere we can reach.
    const bool held = id && giver == *m_owner;
    state.id = held ? *id : 0;
    state.giver = held ? giver : QString();
    if (noService && m_sender.fallback) {
        m_sender.fallback(notice);
    }
    if (std::exchange(state.closing, false)) {
        SendClose(state);
    }
    if (const std::optional<DesktopNotice> next = std::exchange(state.waiting, std::nullopt)) {
        Send(slot, *next);
    }
}

void DesktopNotifications::OwnerChanged(const QString& owner) {
    m_owner = owner;
    for (auto& [key, state] : m_slots) {
        if (state.giver != owner) {
            state.id = 0;
            state.giver.clear();
        }
    }
}

void DesktopNotifications::Closed(unsigned id) {
    for (auto& [key, state] : m_slots) {
        if (state.id == id && state.giver == m_owner) {
            state.id = 0;
            state.giver.clear();
        }
    }
}

void NotificationSignals::NotificationClosed(unsigned id, unsigned) {
    m_closed(id);
}
