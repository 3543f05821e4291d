// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/control_bus.h"

#include <QAtomicInteger>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>
#include <algorithm>
#include <utility>

#include "system/bus_pacing.h"

namespace {

const QString kPath = QStringLiteral("/org/tethrin/Tethrin");
const QString kInterface = QStringLiteral("org.tethrin.Tethrin1");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// As often as a tray shows a change: a status bar redraws at each signal.
constexpr std::chrono::milliseconds kChangePeriod{200};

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

QString NextConnectionName() {
    static QAtomicInteger<unsigned> made = 0;
    return QStringLiteral("tethrin-control-%1").arg(made.fetchAndAddRelaxed(1));
}

QVariantMap Properties(const ControlBusState& state) {
    return {
        {QStringLiteral("Running"), state.running},
        {QStringLiteral("Host"), state.host},
        {QStringLiteral("Services"), QVariant::fromValue(state.services)},
    };
}

}  // namespace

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

class ControlBus::Object final : public QDBusVirtualObject {
public:
    explicit Object(ControlBus& bus) : m_bus(bus) {}

    QString introspect(const QString&) const override {
        return QString::fromLatin1(kIntrospection);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage) {
            return false;
        }
        if (message.interface() == kProperties) {
            connection.send(PropertiesAnswer(message));
            return true;
        }
        if (message.interface() != kInterface && !message.interface().isEmpty()) {
            return false;  // introspection and Peer are Qt's
        }
        const QString member = message.member();
        const Commands& commands = m_bus.m_commands;
        const bool plain = message.signature().isEmpty();
        std::function<void()> act;
        if (plain && member == QLatin1String("Start")) {
            act = commands.start;
        } else if (plain && member == QLatin1String("Stop")) {
            act = commands.stop;
        } else if (plain && member == QLatin1String("ShowStatus")) {
            act = commands.showStatus;
        } else if (plain && member == QLatin1String("ShowOptions")) {
            if (!commands.optionsAllowed()) {
                connection.send(message.createErrorReply(
                    QStringLiteral("org.tethrin.Tethrin1.Error.Busy"),
                    QStringLiteral("a window of Tethrin waits for an answer; Options opens once "
                                   "it is closed")));
                return true;
            }
            act = commands.showOptions;
        }
        if (!act) {
            connection.send(message.createErrorReply(
                QDBusError::UnknownMethod, QStringLiteral("no method %1(%2) in %3")
                                               .arg(member, message.signature(), kInterface)));
            return true;
        }
        // The caller's call ends before the program acts on it, and the program acts from its
        // event loop, where a window it opens may run a loop of its own.
        connection.send(message.createReply());
        QTimer::singleShot(0, &m_bus.m_calls, std::move(act));
        return true;
    }

private:
    QDBusMessage PropertiesAnswer(const QDBusMessage& call) const {
        const QVariantList arguments = call.arguments();
        if (arguments.isEmpty() || arguments.at(0).toString() != kInterface) {
            return call.createErrorReply(QDBusError::UnknownInterface,
                                         QStringLiteral("the object has no such interface"));
        }
        const QVariantMap all = Properties(m_bus.m_state);
        if (call.member() == QLatin1String("GetAll") && call.signature() == QLatin1String("s")) {
            return call.createReply(all);
        }
        if (call.member() == QLatin1String("Get") && call.signature() == QLatin1String("ss")) {
            const QString name = arguments.at(1).toString();
            if (all.contains(name)) {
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

ControlBus::ControlBus(Commands commands, ControlBusState state)
    : m_commands(std::move(commands)),
      m_connectionName(NextConnectionName()),
      m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName)),
      m_state(state),
      m_passed(state),
      m_announced(state),
      m_throttle(kChangePeriod, std::move(state), std::chrono::steady_clock::now()),
      m_object(std::make_unique<Object>(*this)),
      m_pacing(std::make_unique<BusPacing>(m_connection, [this] { return Announce(); })) {
    qDBusRegisterMetaType<ControlBusService>();
    qDBusRegisterMetaType<QList<ControlBusService>>();
    m_heldTimer.setSingleShot(true);
    m_heldTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_heldTimer, &QTimer::timeout, [this] { PassHeld(); });
    if (!m_connection.isConnected()) {
        return;
    }
    m_connection.registerVirtualObject(kPath, m_object.get());
    m_bOwnsName = m_connection.registerService(QString::fromLatin1(kServiceName));
}

ControlBus::~ControlBus() {
    m_connection.unregisterObject(kPath);
    m_pacing.reset();
    // The name goes with the connection.
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void ControlBus::SetState(const ControlBusState& state) {
    m_state = state;
    const auto now = std::chrono::steady_clock::now();
    if (std::optional<ControlBusState> passed = m_throttle.Offer(state, now)) {
        m_passed = std::move(*passed);
        m_pacing->Offer();
    }
    WakeForHeld(now);
}

void ControlBus::PassHeld() {
    const auto now = std::chrono::steady_clock::now();
    if (std::optional<ControlBusState> passed = m_throttle.Due(now)) {
        m_passed = std::move(*passed);
        m_pacing->Offer();
    }
    WakeForHeld(now);
}

void ControlBus::WakeForHeld(std::chrono::steady_clock::time_point now) {
    const auto deadline = m_throttle.Deadline();
    if (deadline && !m_heldTimer.isActive()) {
        m_heldTimer.start(std::max(std::chrono::ceil<std::chrono::milliseconds>(*deadline - now),
                                   std::chrono::milliseconds(0)));
    }
}

bool ControlBus::Announce() {
    if (!m_bOwnsName) {
        return false;
    }
    const QVariantMap all = Properties(m_passed);
    QVariantMap changed;
    const auto tell = [&](const char* name, bool differs) {
        if (differs) {
            changed.insert(QLatin1String(name), all.value(QLatin1String(name)));
        }
    };
    tell("Running", m_passed.running != m_announced.running);
    tell("Host", m_passed.host != m_announced.host);
    tell("Services", m_passed.services != m_announced.services);
    m_announced = m_passed;
    if (changed.isEmpty()) {
        return false;
    }
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, kProperties, QStringLiteral("PropertiesChanged"));
    signal << kInterface << changed << QStringList();
    m_connection.send(signal);
    return true;
}
