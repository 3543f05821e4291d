// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/bus_object.h"

#include <QAtomicInteger>
#include <QDBusConnection>
#include <QDBusError>
#include <utility>

// Answers method calls to the program's bus objects. Properties calls go to the derived class's
// PropertiesAnswer, those of its own interface to Method, which only decides: handleMessage sends
// the reply and then runs the action. Whatever returns false is left to Qt. Connection names take
// their number from one atomic counter shared by all prefixes, so "a" and then "b" give "a-0" and
// "b-1".
QString NewConnectionName(const char* prefix) {
    static QAtomicInteger<unsigned> made = 0;
    return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(made.fetchAndAddRelaxed(1));
}

BusObject::BusObject(const char* introspection, QString interface)
    : m_introspection(introspection), m_interface(std::move(interface)) {}

QString BusObject::introspect(const QString&) const {
    return QString::fromLatin1(m_introspection);
}

bool BusObject::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.type() != QDBusMessage::MethodCallMessage) {
        return false;
    }
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
        connection.send(PropertiesAnswer(message));
        return true;
    }
    // D-Bus lets a call omit its interface; such a call is taken as meant for this one.
    if (message.interface() != m_interface && !message.interface().isEmpty()) {
        return false;  // introspection and Peer are Qt's
    }
    MethodCall call = Method(message);
    // A refusal is looked at first, so an action set beside it would not run.
    if (call.refusal) {
        connection.send(*call.refusal);
    } else if (!call.act) {
        connection.send(
            message.createErrorReply(QDBusError::UnknownMethod,
                                     QStringLiteral("no method %1(%2) in %3")
                                         .arg(message.member(), message.signature(), m_interface)));
    } else {
        // The caller's call ends before the program acts on it.
        connection.send(message.createReply());
        call.act();
    }
    return true;
}
