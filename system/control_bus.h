// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own object on the session bus, for scripts, launchers and status bars: the name
// org.tethrin.Tethrin, the object /org/tethrin/Tethrin, the interface org.tethrin.Tethrin1.
//
//   property Running   b          the service keeps the link alive
//   property Host      s          the host the conversations are with
//   property Services  a(sssx)    per selected service: its name as --services spells it, the
//                                 last outcome ("none", "connected", "unexpected", "failed"), the
//                                 status window's line, the last response time in microseconds
//                                 (-1 when there is none)
//   method Start, Stop            as a left press on the icon, when not there already
//   method ShowStatus             as the menu's Status
//   method ShowOptions            as the menu's Options; an error while a modal window is open
//
// org.freedesktop.DBus.Properties.PropertiesChanged tells of a change, with the new values, at
// most five times a second, and paced to what the bus reads (system/bus_pacing.h). Nothing here
// takes a host or writes the settings. A session bus that is missing leaves the object nowhere.
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "system/change_throttle.h"

class BusPacing;

// (sssx): one service of the Services property.
struct ControlBusService {
    QString name;
    QString outcome;
    QString status;
    qint64 responseTimeUs = -1;
    friend bool operator==(const ControlBusService&, const ControlBusService&) = default;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ControlBusService& service);
const QDBusArgument& operator>>(const QDBusArgument& argument, ControlBusService& service);
Q_DECLARE_METATYPE(ControlBusService)

struct ControlBusState {
    bool running = false;
    QString host;
    QList<ControlBusService> services;
    friend bool operator==(const ControlBusState&, const ControlBusState&) = default;
};

class ControlBus {
public:
    // Called on the main thread, from the event loop, once the caller has had its answer.
    struct Commands {
        std::function<void()> start;
        std::function<void()> stop;
        std::function<void()> showStatus;
        std::function<void()> showOptions;
        // Whether Options may open now; asked as the call comes in.
        std::function<bool()> optionsAllowed;
    };

    // On the session bus. `stateNow` makes the state as it is now: asked as the properties are
    // read and when a change may go out, never more.
    ControlBus(Commands commands, std::function<ControlBusState()> stateNow);
    ~ControlBus();
    ControlBus(const ControlBus&) = delete;
    ControlBus& operator=(const ControlBus&) = delete;

    // Whether the bus was there, and whether the name is this object's.
    bool Connected() const { return m_connection.isConnected(); }
    bool OwnsName() const { return m_bOwnsName; }

    // The state may have changed; a change is told to the bus in time.
    void StateChanged();

    static constexpr auto kServiceName = "org.tethrin.Tethrin";

private:
    class Object;
    // The state now, to the pacing if it differs from what passed last.
    void Pass(std::chrono::steady_clock::time_point now);
    void PassHeld();
    bool Announce();

    Commands m_commands;
    std::function<ControlBusState()> m_stateNow;
    QString m_connectionName;
    QDBusConnection m_connection;
    ControlBusState m_passed;     // what the throttle last let through
    ControlBusState m_announced;  // what the bus was last told
    BasicChangeThrottle<ControlBusState> m_throttle;
    QTimer m_heldTimer;  // for a change told while the throttle was closed
    bool m_bChangeHeld = false;
    // Owns the commands still to run, so that none runs into an object that has gone.
    QObject m_calls;
    bool m_bOwnsName = false;
    std::unique_ptr<Object> m_object;
    std::unique_ptr<BusPacing> m_pacing;
};
