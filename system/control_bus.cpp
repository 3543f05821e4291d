// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/control_bus.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QStringList>
#include <algorithm>
#include <utility>

#include "system/bus_object.h"
#include "system/bus_pacing.h"

namespace {

// Puts the program on the session bus: it answers method calls and property reads, and tells of
// changes. A method call becomes a command run later from the event loop, while a property read
// makes a fresh state. A change takes a longer path: StateChanged asks the throttle, Pass stores
// what it lets through in m_passed, and the pacing then calls Announce, which sends the difference
// from m_announced. Without the bus name no change is announced.
const QString kPath = QStringLiteral("/org/tethrin/Tethrin");
const QString kInterface = QStringLiteral("org.tethrin.Tethrin1");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// As often as a tray shows a change: a status bar redraws at each signal.
constexpr std::chrono::milliseconds kChangePeriod{200};

// The names here are repeated in Method, Properties and Announce, and a(sssx) must match what
// operator<< writes. Change them together, or clients are told of something the object does not
// answer.
const char kIntrospection[] =
    "  <interface name=\"org.tethrin.Tethrin1\">\n"
    "    <property name=\"Running\" type=\"b\" access=\"read\"/>\n"
    "    <property name=\"Host\" type=\"s\" access=\"read\"/>\n"
    "    <property name=\"Services\" type=\"a(sssx)\" access=\"read\"/>\n"
    "    <method name=\"Start\"/>\n"
    "    <method name=\"Stop\"/>\n"
    "    <method name=\"ShowStatus\"/>\n"
    "    <method name=\"ShowOptions\"/>\n"
    "  </interface>\n";

QVariantMap Properties(const ControlBusState& state) {
    return {
        {QStringLiteral("Running"), state.running},
        {QStringLiteral("Host"), state.host},
        {QStringLiteral("Services"), QVariant::fromValue(state.services)},
    };
}

}  // namespace

// Qt D-Bus derives the type's signature from what is written here, so the order and types are the
// protocol: three strings and a 64-bit integer give (sssx).
QDBusArgument& operator<<(QDBusArgument& argument, const ControlBusService& service) {
    argument.beginStructure();
    argument << service.name << service.outcome << service.status << service.responseTimeUs;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ControlBusService& service) {
    argument.beginStructure();
    argument >> service.name >> service.outcome >> service.status >> service.responseTimeUs;
    argument.endStructure();
    return argument;
}

class ControlBus::Object final : public BusObject {
public:
    explicit Object(ControlBus& bus) : BusObject(kIntrospection, kInterface), m_bus(bus) {}

private:
    // A call with any argument, an unknown member and a command left unset all end in the same
    // empty result. Start sent with a string, for example, has the signature "s" and goes no
    // further than the first check.
    MethodCall Method(const QDBusMessage& message) override {
        const QString member = message.member();
        const Commands& commands = m_bus.m_commands;
        if (!message.signature().isEmpty()) {
            return {};
        }
        std::function<void()> act;
        if (member == QLatin1String("Start")) {
            act = commands.start;
        } else if (member == QLatin1String("Stop")) {
            act = commands.stop;
        } else if (member == QLatin1String("ShowStatus")) {
            act = commands.showStatus;
        } else if (member == QLatin1String("ShowOptions")) {
            // Asked before anything is queued, so a refused caller gets the error and no command
            // runs.
            if (!commands.optionsAllowed()) {
                return {.refusal = message.createErrorReply(
                            QStringLiteral("org.tethrin.Tethrin1.Error.Busy"),
                            QStringLiteral("a window of Tethrin waits for an answer; Options "
                                           "opens once it is closed"))};
            }
            act = commands.showOptions;
        }
        if (!act) {
            return {};
        }
        // The program acts from its event loop, where a window it opens may run a loop of its own.
        return {
            .act = [this, act = std::move(act)] { QTimer::singleShot(0, &m_bus.m_calls, act); }};
    }

    // The interface is checked first, so a wrong one is refused whatever the member. After that,
    // Get of "Host" answers, Get of "Port" falls through to UnknownProperty, and Set is read only
    // for every name, known or not.
    QDBusMessage PropertiesAnswer(const QDBusMessage& call) const override {
        const QVariantList arguments = call.arguments();
        if (arguments.isEmpty() || arguments.at(0).toString() != kInterface) {
            return call.createErrorReply(QDBusError::UnknownInterface,
                                         QStringLiteral("the object has no such interface"));
        }
        // One state serves the whole answer, so the values GetAll returns belong to the same
        // moment.
        const QVariantMap all = Properties(m_bus.m_stateNow());
        if (call.member() == QLatin1String("GetAll") && call.signature() == QLatin1String("s")) {
            return call.createReply(all);
        }
        // The signature "ss" guarantees the second argument that is read next.
        if (call.member() == QLatin1String("Get") && call.signature() == QLatin1String("ss")) {
            const QString name = arguments.at(1).toString();
            if (all.contains(name)) {
                // Get answers with a D-Bus variant; without the QDBusVariant wrapper the bare
                // value would go out under its own type.
                return call.createReply(QVariant::fromValue(QDBusVariant(all.value(name))));
            }
        }
        if (call.member() == QLatin1String("Set")) {
            return call.createErrorReply(QDBusError::PropertyReadOnly,
                                         QStringLiteral("the properties are read only"));
        }
        return call.createErrorReply(QDBusError::UnknownProperty,
                                     QStringLiteral("no such property to read"));
    }

    ControlBus& m_bus;
};

// stateNow is called here already, even with no bus, so it must be ready by then. Its result is
// the baseline: only what differs from it is announced later.
ControlBus::ControlBus(Commands commands, std::function<ControlBusState()> stateNow)
    : m_commands(std::move(commands)),
      m_stateNow(std::move(stateNow)),
      m_connectionName(NewConnectionName("tethrin-control")),
      m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName)),
      m_passed(m_stateNow()),
      m_announced(m_passed),
      m_throttle(kChangePeriod, m_passed, std::chrono::steady_clock::now()),
      m_object(std::make_unique<Object>(*this)),
      m_pacing(std::make_unique<BusPacing>(m_connection, [this] { return Announce(); })) {
    // Both types must be registered before a state's services are first marshalled, in a reply or
    // in a signal.
    qDBusRegisterMetaType<ControlBusService>();
    qDBusRegisterMetaType<QList<ControlBusService>>();
    m_heldTimer.setSingleShot(true);
    m_heldTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_heldTimer, &QTimer::timeout, [this] { PassHeld(); });
    if (!m_connection.isConnected()) {
        return;
    }
    // The object comes before the name, so a client that sees the name appear finds the object
    // there. If another program holds the name, m_bOwnsName stays false.
    m_connection.registerVirtualObject(kPath, m_object.get());
    m_bOwnsName = m_connection.registerService(QString::fromLatin1(kServiceName));
}

ControlBus::~ControlBus() {
    // No call may reach the object while the members it refers to are being destroyed.
    m_connection.unregisterObject(kPath);
    // The pacing was built on the connection and calls Announce, so it ends before the connection
    // is given up.
    m_pacing.reset();
    // The name goes with the connection.
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void ControlBus::StateChanged() {
    if (!m_bOwnsName) {
        return;  // no one hears of a change; a read makes the state afresh
    }
    const auto now = std::chrono::steady_clock::now();
    if (m_throttle.Open(now)) {
        Pass(now);
        return;
    }
    // Made once the throttle opens, so the changes of a burst cost one state.
    m_bChangeHeld = true;
    if (!m_heldTimer.isActive()) {
        // Rounded up: with 150.2 ms left the timer gets 151, where 150 would fire while the
        // throttle is still closed. The lower bound keeps a negative interval from the timer.
        m_heldTimer.start(
            std::max(std::chrono::ceil<std::chrono::milliseconds>(m_throttle.OpensAt() - now),
                     std::chrono::milliseconds(0)));
    }
}

void ControlBus::Pass(std::chrono::steady_clock::time_point now) {
    m_bChangeHeld = false;
    if (std::optional<ControlBusState> passed = m_throttle.Offer(m_stateNow(), now)) {
        m_passed = std::move(*passed);
        m_pacing->Offer();
    }
}

// The flag may be clear by now, if a later change found the throttle open and Pass took the held
// one along. Otherwise StateChanged asks the throttle again, and starts the timer anew if it is
// still closed.
void ControlBus::PassHeld() {
    if (m_bChangeHeld) {
        m_bChangeHeld = false;
        StateChanged();
    }
}

// Returns whether a signal went out. Several passed states may lie behind one call: if running
// went from true to false and back since the last signal, nothing differs and nothing is sent.
bool ControlBus::Announce() {
    if (!m_bOwnsName) {
        return false;
    }
    // Only what changed is made into variants: the services rarely all change at once.
    QVariantMap changed;
    if (m_passed.running != m_announced.running) {
        changed.insert(QStringLiteral("Running"), m_passed.running);
    }
    if (m_passed.host != m_announced.host) {
        changed.insert(QStringLiteral("Host"), m_passed.host);
    }
    if (m_passed.services != m_announced.services) {
        changed.insert(QStringLiteral("Services"), QVariant::fromValue(m_passed.services));
    }
    m_announced = m_passed;
    if (changed.isEmpty()) {
        return false;
    }
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, kProperties, QStringLiteral("PropertiesChanged"));
    // The last argument lists properties changed without their new value; it is empty, as each
    // change carries its value.
    signal << kInterface << changed << QStringList();
    m_connection.send(signal);
    return true;
}
