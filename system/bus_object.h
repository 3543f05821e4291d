// SPDX-License-Identifier: GPL-3.0-or-later
// What the program's own objects on the session bus share: their interface's introspection data,
// the Properties calls answered by the object, and the calls of their interface, whose reply goes
// out before the program acts on them. Introspection and Peer are Qt's.
#pragma once

#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <functional>
#include <optional>

// A name for one more of this process's own connections to the bus, `prefix` and a number no
// other connection of the process has had.
QString NewConnectionName(const char* prefix);

class BusObject : public QDBusVirtualObject {
public:
    BusObject(const char* introspection, QString interface);

    QString introspect(const QString&) const final;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) final;

protected:
    // What a call of the object's own interface does once it is answered, or the error to answer
    // it with instead; neither for a method the interface does not have.
    struct MethodCall {
        std::function<void()> act{};
        std::optional<QDBusMessage> refusal{};
    };

    // The answer to a call of org.freedesktop.DBus.Properties.
    virtual QDBusMessage PropertiesAnswer(const QDBusMessage& call) const = 0;
    virtual MethodCall Method(const QDBusMessage& call) = 0;

private:
    const char* m_introspection;
    QString m_interface;
};
