// SPDX-License-Identifier: GPL-3.0-or-later
// The program's object on a private session bus of the test's own: a burst of changes makes the
// state only as often as a change can go out, the bus hears the newest, and a read gives the state
// as it is now.
#include "system/control_bus.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QDBusMessage>
#include <QDBusVariant>
#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process_events.h"
#include "tests/support/session_bus.h"

namespace {

using namespace std::chrono_literals;

const QString kListener = QStringLiteral("tethrin-test-control-listener");
const QString kPath = QStringLiteral("/org/tethrin/Tethrin");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

std::string MakeFolder() {
    char pattern[] = "/tmp/tethrin-control-XXXXXX";
    return mkdtemp(pattern);
}

class Heard : public QObject {
    Q_OBJECT
public:
    std::vector<QVariantMap> changes;
public Q_SLOTS:
    void Changed(const QString&, const QVariantMap& changed, const QStringList&) {
        changes.push_back(changed);
    }
};

QString LineOf(const QVariant& services) {
    const auto list = qdbus_cast<QList<ControlBusService>>(services);
    return list.size() == 1 ? list.front().status : QString();
}

class ControlBusTest : public testing::Test {
protected:
    ControlBusTest() : m_folder(MakeFolder()), m_bus(m_folder) {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", m_bus.Address().c_str(), 1);
    }
    ~ControlBusTest() override {
        QDBusConnection::disconnectFromBus(kListener);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // The state with one service whose status line is `line`.
    ControlBusState StateNow() {
        ++m_made;
        return {true,
                QStringLiteral("127.0.0.1"),
                {{QStringLiteral("echo"), QStringLiteral("connected"),
                  QStringLiteral("line %1").arg(m_line), 1000}}};
    }

    std::string m_folder;
    SessionBus m_bus;
    int m_line = 0;
    int m_made = 0;
};

TEST_F(ControlBusTest, ABurstOfChangesMakesTheStateOnlyWhenAChangeCanGoOut) {
    ControlBus bus({[] {}, [] {}, [] {}, [] {}, [] { return true; }},
                   [this] { return StateNow(); });
    ASSERT_TRUE(bus.OwnsName());
    QDBusConnection listener =
        QDBusConnection::connectToBus(QString::fromStdString(m_bus.Address()), kListener);
    Heard heard;
    ASSERT_TRUE(listener.connect(QString::fromLatin1(ControlBus::kServiceName), kPath, kProperties,
                                 QStringLiteral("PropertiesChanged"), &heard,
                                 SLOT(Changed(QString, QVariantMap, QStringList))));
    const auto heardLine = [&heard](int line) {
        return !heard.changes.empty() &&
               LineOf(heard.changes.back().value(QStringLiteral("Services"))) ==
                   QStringLiteral("line %1").arg(line);
    };

    constexpr int kBurst = 200;
    for (m_line = 1; m_line <= kBurst; ++m_line) {
        bus.StateChanged();
    }
    --m_line;
    ASSERT_TRUE(ProcessEventsUntil([&] { return heardLine(kBurst); }, 30s))
        << heard.changes.size() << " changes heard, not the newest";
    // Once as the object came up, once as the first change passed and once for the change held
    // behind it, whatever the order a loaded machine gives them.
    EXPECT_LE(m_made, 3) << "the state was made for changes nobody could hear of";
    for (const QVariantMap& change : heard.changes) {
        EXPECT_EQ(change.keys(), QStringList{QStringLiteral("Services")})
            << "only the services changed";
    }

    // A read gives the state as it is now, though no change was told.
    m_line = kBurst + 1;
    const QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(ControlBus::kServiceName), kPath, kProperties, QStringLiteral("Get"));
    // The object answers from this thread's event loop, which the call keeps turning.
    const QDBusMessage answer = listener.call(
        QDBusMessage(get) << QStringLiteral("org.tethrin.Tethrin1") << QStringLiteral("Services"),
        QDBus::BlockWithGui);
    ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
    EXPECT_EQ(LineOf(qvariant_cast<QDBusVariant>(answer.arguments().at(0)).variant()),
              QStringLiteral("line %1").arg(kBurst + 1));
}

}  // namespace

#include "control_bus_test.moc"
