// SPDX-License-Identifier: GPL-3.0-or-later
// The pacing of sendings to what a bus reads, on a private bus of the test's own whose daemon the
// test stops and starts again: a question the daemon never answered is no sign that it read.
#include "system/bus_pacing.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <filesystem>
#include <string>

#include "tests/support/process_events.h"
#include "tests/support/session_bus.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kAnswerLimit = 50ms;
const QString kConnection = QStringLiteral("tethrin-test-bus-pacing");

std::string MakeFolder() {
    char pattern[] = "/tmp/tethrin-pacing-XXXXXX";
    return mkdtemp(pattern);
}

class BusPacingTest : public testing::Test {
protected:
    BusPacingTest()
        : m_folder(MakeFolder()),
          m_bus(m_folder),
          m_connection(QDBusConnection::connectToBus(QString::fromStdString(m_bus.Address()),
                                                     kConnection)) {}
    ~BusPacingTest() override {
        m_bus.Daemon().Signal(SIGCONT);
        QDBusConnection::disconnectFromBus(kConnection);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Waits until a question of the test's own, asked now with the pacing's limit, has gone
    // unanswered for that long: every question the pacing asked before it has timed out too.
    bool WaitForATimeOut() {
        const QDBusMessage ping = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
        QDBusPendingCallWatcher watcher(
            m_connection.asyncCall(ping, static_cast<int>(kAnswerLimit.count())));
        if (!ProcessEventsUntil([&] { return watcher.isFinished(); }, 30s)) {
            return false;
        }
        ProcessEventsFor(0ms);
        return watcher.isError();
    }

    std::string m_folder;
    SessionBus m_bus;
    QDBusConnection m_connection;
};

TEST_F(BusPacingTest, AQuestionThatTimedOutHoldsTheNextSendingUntilTheBusReadsAgain) {
    ASSERT_TRUE(m_connection.isConnected());
    int sent = 0;
    BusPacing pacing(
        m_connection,
        [&sent] {
            ++sent;
            return true;
        },
        kAnswerLimit);
    m_bus.Daemon().Signal(SIGSTOP);
    pacing.Offer();
    pacing.Offer();
    pacing.Offer();
    ASSERT_EQ(sent, 1);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(WaitForATimeOut()) << "the stopped daemon answered";
    }
    EXPECT_EQ(sent, 1) << "sent again to a bus that has not read";

    m_bus.Daemon().Signal(SIGCONT);
    ASSERT_TRUE(ProcessEventsUntil([&] { return sent == 2; }, 30s));
    // The bus reads again: an offer behind the second sending follows once that is read.
    pacing.Offer();
    EXPECT_TRUE(ProcessEventsUntil([&] { return sent == 3; }, 30s));
}

}  // namespace
