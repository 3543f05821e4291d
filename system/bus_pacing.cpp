// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/bus_pacing.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <utility>

BusPacing::BusPacing(QDBusConnection connection, std::function<bool()> send,
                     std::chrono::milliseconds answerLimit)
    : m_connection(std::move(connection)), m_send(std::move(send)), m_answerLimit(answerLimit) {}

void BusPacing::Offer() {
    // Offers made while a question is out merge into one flag; m_send picks the newest when it
    // finally runs.
    if (m_bAsking) {
        m_bOffered = true;
        return;
    }
    // When nothing was sent there is nothing to wait for, and the next offer is tried at once.
    if (m_send()) {
        Ask();
    }
}

void BusPacing::Ask() {
    m_bAsking = true;
    // The callback carries its question's number, so Answered can drop an answer to any but the
    // latest.
    const unsigned question = ++m_question;
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    auto* call = new QDBusPendingCallWatcher(
        m_connection.asyncCall(ping, static_cast<int>(m_answerLimit.count())), &m_calls);
    // m_calls is also the context of the connection, so the callback cannot run with a dangling
    // this.
    QObject::connect(call, &QDBusPendingCallWatcher::finished, &m_calls,
                     [this, question](QDBusPendingCallWatcher* answered) {
                         answered->deleteLater();
                         const QDBusError::ErrorType error =
                             answered->isError() ? answered->error().type() : QDBusError::NoError;
                         // Any answer from the daemon, even an error, is one it sent after
                         // reading the question; a time-out or a lost connection is not.
                         Answered(question,
                                  error != QDBusError::NoReply && error != QDBusError::Timeout &&
                                      error != QDBusError::Disconnected,
                                  error == QDBusError::Disconnected);
                     });
}

void BusPacing::Answered(unsigned question, bool read, bool gone) {
    if (question != m_question) {
        return;
    }
    // m_bAsking stays true, so later offers set the flag and send nothing.
    if (gone) {
        return;  // nothing sent from now on is read: hold for good
    }
    if (!read) {
        // Asks again without sending: a waiting offer goes on waiting.
        Ask();
        return;
    }
    // Cleared before Offer, which would otherwise just set the flag again.
    m_bAsking = false;
    if (m_bOffered) {
        m_bOffered = false;
        Offer();
    }
}
