// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/desktop_notifications.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <QVariantMap>
#include <utility>

#include "system/desktop_notifications_testing.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The service's own choice of how long a notice stays.
constexpr int kServerExpiry = -1;
// The longest a call may stay unanswered before the slot takes its next one.
constexpr int kAnswerLimitMs = 25000;

std::optional<QDBusConnection> testBus;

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
    : m_connection(std::move(connection)), m_sender(std::move(sender)) {}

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
        QTimer::singleShot(0, &m_calls,
                           [this, slot, notice] { Answered(slot, notice, std::nullopt, true); });
        return;
    }
    auto* watcher =
        new QDBusPendingCallWatcher(m_connection.asyncCall(call, kAnswerLimitMs), &m_calls);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_calls,
                     [this, slot, notice](QDBusPendingCallWatcher* answered) {
                         answered->deleteLater();
                         const QDBusPendingReply<unsigned> reply = *answered;
                         if (reply.isError()) {
                             Answered(slot, notice, std::nullopt, NoService(reply.error()));
                         } else {
                             Answered(slot, notice, reply.value(), false);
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
    m_connection.asyncCall(call, kAnswerLimitMs);
}

void DesktopNotifications::Answered(unsigned slot, const DesktopNotice& notice,
                                    std::optional<unsigned> id, bool noService) {
    Slot& state = m_slots[slot];
    state.calling = false;
    state.id = id.value_or(0);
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

QDBusConnection NotificationBus() {
    return testBus ? *testBus : QDBusConnection::sessionBus();
}

void SetNotificationBus(std::optional<QDBusConnection> connection) {
    testBus = std::move(connection);
}
