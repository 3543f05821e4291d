// SPDX-License-Identifier: GPL-3.0-or-later
// Notices on a private bus of the test's own, to the test's notification service: what a notice
// carries, one replacing another in its slot, a close, the fallback where the bus has no service
// or there is no bus, and a service that does not answer holding one call and the newest notice.
#include "system/desktop_notifications.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QColor>
#include <QDBusMessage>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/notification_server.h"
#include "tests/support/process_events.h"
#include "tests/support/session_bus.h"

namespace {

using namespace std::chrono_literals;
using Urgency = DesktopNotice::Urgency;

std::string MakeFolder() {
    // mkdtemp writes the name it made over the Xs, so the pattern must be a writable array; the
    // return value copies it into a string before the array goes away.
    char pattern[] = "/tmp/tethrin-notices-XXXXXX";
    return mkdtemp(pattern);
}

class DesktopNotificationsTest : public testing::Test {
protected:
    // The bus is built from the folder's path, so m_folder must stay declared before m_bus.
    DesktopNotificationsTest() : m_folder(MakeFolder()), m_bus(m_folder) {}
    // The notifications go first, while the members their fallback writes to still live: m_fallen
    // is declared after m_notifications and would otherwise be destroyed before it. The error_code
    // overload keeps a failed removal from throwing out of a destructor.
    ~DesktopNotificationsTest() override {
        m_notifications.reset();
        QDBusConnection::disconnectFromBus(kConnection);
        m_server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Left to each test to call, so that a bus without a notification service can be tested too.
    void StartServer() { m_server = std::make_unique<NotificationServer>(m_bus.Address()); }
    // Takes the connection from outside so that a test can hand in one that leads to no bus.
    void MakeNotifications(QDBusConnection connection) {
        QImage picture(16, 16, QImage::Format_ARGB32);
        // Red, green and blue all differ, so channels swapped on the way to the service would show
        // in the pixel read back.
        picture.fill(QColor(0, 128, 255));
        m_notifications = std::make_unique<DesktopNotifications>(
            connection,
            DesktopNotifications::Sender{.appName = QStringLiteral("Tethrin"),
                                         .iconName = QStringLiteral("tethrin"),
                                         .desktopEntry = QStringLiteral("tethrin"),
                                         .picture = picture,
                                         .fallback = [this](const DesktopNotice& notice) {
                                             m_fallen.push_back(notice.summary);
                                             return true;
                                         }});
    }
    void MakeNotifications() {
        MakeNotifications(
            QDBusConnection::connectToBus(QString::fromStdString(m_bus.Address()), kConnection));
    }
    // Counts every call recorded since the server started, notices and closes alike, so a later
    // wait includes the earlier ones. It also ends when there are more than asked for, which is
    // why tests check the exact size afterwards. Needs StartServer first.
    bool WaitForCalls(std::size_t count) {
        return ProcessEventsUntil([&] { return m_server->Calls().size() >= count; }, 30s);
    }

    static inline const QString kConnection = QStringLiteral("tethrin-test-notices-client");
    std::string m_folder;
    SessionBus m_bus;
    std::unique_ptr<NotificationServer> m_server;
    std::unique_ptr<DesktopNotifications> m_notifications;
    std::vector<QString> m_fallen;
};

TEST_F(DesktopNotificationsTest, ANoticeCarriesTheSenderAndItsUrgencyAndReplacesTheOneInItsSlot) {
    StartServer();
    MakeNotifications();
    m_notifications->Show(0, {"Down", "Echo Service: Connection refused", Urgency::Critical});
    ASSERT_TRUE(WaitForCalls(1));
    // The id comes with the answer, which the slot waits for before it sends again.
    m_notifications->Show(0, {"Back", "It was down for 5 s.", Urgency::Normal});
    // Slot 1 has no call out, so this need not wait for slot 0's answer and may reach the service
    // before "Back".
    m_notifications->Show(1, {"Other", "", Urgency::Normal});
    ASSERT_TRUE(WaitForCalls(3));

    const std::vector<RecordedNotify> notices = m_server->Notices();
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].appName, "Tethrin");
    EXPECT_EQ(notices[0].appIcon, "tethrin");
    EXPECT_EQ(notices[0].desktopEntry, "tethrin");
    EXPECT_EQ(notices[0].summary, "Down");
    EXPECT_EQ(notices[0].body, "Echo Service: Connection refused");
    // The notification protocol's numbers: 2 is critical, 1 is normal.
    EXPECT_EQ(notices[0].urgency, 2);
    EXPECT_EQ(notices[0].replacesId, 0u);
    // In the protocol, -1 leaves the time a notice stays up to the service.
    EXPECT_EQ(notices[0].expireTimeout, -1);
    ASSERT_EQ(notices[0].picture.size(), QSize(16, 16));
    EXPECT_EQ(notices[0].picture.pixelColor(8, 8), QColor(0, 128, 255));

    // The last two may arrive in either order, so they are told apart by summary and not by place.
    const RecordedNotify& back = notices[1].summary == "Back" ? notices[1] : notices[2];
    const RecordedNotify& other = notices[1].summary == "Back" ? notices[2] : notices[1];
    EXPECT_EQ(back.replacesId, notices[0].id);
    EXPECT_EQ(back.urgency, 1);
    EXPECT_EQ(other.replacesId, 0u) << "another slot is another notice";
    EXPECT_TRUE(m_fallen.empty());
}

TEST_F(DesktopNotificationsTest, ACloseTakesTheSlotsNoticeAwayAndTheNextIsANewOne) {
    StartServer();
    MakeNotifications();
    m_notifications->Close(0);  // nothing shown: nothing to close
    m_notifications->Show(0, {"Down", "", Urgency::Critical});
    m_notifications->Close(0);  // while the Notify is out: once it has its id
    ASSERT_TRUE(WaitForCalls(2));
    m_notifications->Show(0, {"Down again", "", Urgency::Critical});
    ASSERT_TRUE(WaitForCalls(3));
    m_notifications->Show(0, {"Down a third time", "", Urgency::Critical});
    ASSERT_TRUE(WaitForCalls(4));

    const std::vector<RecordedCall> calls = m_server->Calls();
    // Three shows and one close: a call made for the first Close, on the empty slot, would make it
    // five.
    ASSERT_EQ(calls.size(), 4u);
    ASSERT_EQ(calls[0].kind, RecordedCall::Kind::Notify);
    ASSERT_EQ(calls[1].kind, RecordedCall::Kind::Close);
    EXPECT_EQ(calls[1].closedId, calls[0].notify.id);
    ASSERT_EQ(calls[2].kind, RecordedCall::Kind::Notify);
    EXPECT_EQ(calls[2].notify.summary, "Down again");
    EXPECT_EQ(calls[2].notify.replacesId, 0u);
    // The new notice's own id is in use again after the close, so the third show replaces the
    // second.
    EXPECT_EQ(calls[3].notify.replacesId, calls[2].notify.id);

    // A close and a notice while a call is out, in a slot not used before: the close first, then
    // the notice as a new one.
    m_notifications->Show(1, {"Other down", "", Urgency::Critical});
    m_notifications->Close(1);
    m_notifications->Show(1, {"Other down again", "", Urgency::Critical});
    // The four calls from before plus notice, close and notice.
    ASSERT_TRUE(WaitForCalls(7));
    const std::vector<RecordedCall> later = m_server->Calls();
    ASSERT_EQ(later.size(), 7u);
    EXPECT_EQ(later[4].notify.summary, "Other down");
    ASSERT_EQ(later[5].kind, RecordedCall::Kind::Close);
    EXPECT_EQ(later[5].closedId, later[4].notify.id);
    EXPECT_EQ(later[6].notify.summary, "Other down again");
    EXPECT_EQ(later[6].notify.replacesId, 0u);
}

TEST_F(DesktopNotificationsTest, WithNoServiceOnTheBusOrNoBusTheFallbackHasTheNotice) {
    MakeNotifications();
    m_notifications->Show(0, {"Down", "", Urgency::Critical});
    // Shown in the same slot without waiting for the first to fail; both must still reach the
    // fallback, in order.
    m_notifications->Show(0, {"Back", "", Urgency::Normal});
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_fallen.size() == 2; }, 30s));
    EXPECT_EQ(m_fallen[0], "Down");
    EXPECT_EQ(m_fallen[1], "Back");

    // The old object goes before the list is cleared, so that nothing it still does can add to the
    // new count.
    m_notifications.reset();
    m_fallen.clear();
    // A QDBusConnection made from a name nobody connected is a disconnected one, which stands for
    // having no bus.
    MakeNotifications(QDBusConnection(QStringLiteral("tethrin-test-no-such-connection")));
    m_notifications->Show(0, {"Nowhere", "", Urgency::Critical});
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_fallen.size() == 1; }, 30s));
    EXPECT_EQ(m_fallen[0], "Nowhere");
}

TEST_F(DesktopNotificationsTest, AServiceThatDoesNotAnswerHoldsOneCallAndOnlyTheNewestNotice) {
    StartServer();
    // Held before the first notice, so that slot 0 never gets its id while the fifty are shown.
    m_server->HoldAnswers();
    MakeNotifications();
    for (int i = 1; i <= 50; ++i) {
        // Notice 1 goes out and stays unanswered; 2 to 49 are each replaced by the next while they
        // wait, which leaves 50.
        m_notifications->Show(0, {QString("Notice %1").arg(i), "", Urgency::Normal});
    }
    // Calls on one connection arrive in order: one made after all fifty, in another slot, comes
    // right behind what the fifty sent.
    m_notifications->Show(1, {"Behind them", "", Urgency::Normal});
    ASSERT_TRUE(WaitForCalls(2));
    ProcessEventsFor(0ms);
    // One call from the fifty and one from slot 1; a second call from slot 0 would have come
    // before "Behind them".
    ASSERT_EQ(m_server->Calls().size(), 2u);
    EXPECT_EQ(m_server->Notices()[1].summary, "Behind them");

    m_server->ReleaseAnswers();
    // The answer to Notice 1 brings its id and frees the slot, so the waiting Notice 50 goes out
    // as its replacement: the third call.
    ASSERT_TRUE(WaitForCalls(3));
    const std::vector<RecordedNotify> notices = m_server->Notices();
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].summary, "Notice 1");
    EXPECT_EQ(notices[2].summary, "Notice 50");
    EXPECT_EQ(notices[2].replacesId, notices[0].id);
    EXPECT_TRUE(m_fallen.empty()) << "a slow service is no missing one";
}

}  // namespace
