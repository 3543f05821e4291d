// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's notices of the link, to the test's notification service on a private bus:
// quiet while up, one down notice at the Nth failed conversation and not before, nothing more
// while down, one back notice in its place; each service on its own when chosen; nothing while
// the service is stopped; the settings read at every result.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/keepalive_dlg.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include "probes/probe_messages.h"
#include "services/tag_services.h"
#include "settings/profile_keys.h"
#include "tests/support/notification_server.h"
#include "tests/support/process_events.h"
#include "tests/support/program_harness.h"
#include "tests/support/session_bus.h"
#include "tests/support/settings_file.h"
#include "winapi/win_app.h"

namespace {

using Kind = RecordedCall::Kind;

constexpr WORD kRefused = 10061;
constexpr WORD kTimedOut = 10060;
const QString kConnection = QStringLiteral("tethrin-test-link-notices");

std::string MakeFolder() {
    char pattern[] = "/tmp/tethrin-link-notices-XXXXXX";
    return mkdtemp(pattern);
}

class LinkNoticesTest : public testing::Test {
protected:
    LinkNoticesTest()
        : m_folder(MakeFolder()),
          m_bus(m_folder),
          m_server(std::make_unique<NotificationServer>(m_bus.Address())) {}
    ~LinkNoticesTest() override {
        if (m_dlg != nullptr) {
            m_dlg->OnExit();  // the window deletes itself
        }
        QDBusConnection::disconnectFromBus(kConnection);
        m_server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    void SetUp() override {
        RemoveSettingsFile(AfxGetApp()->ProfilePath());
        Profile(kSectionProperties, kKeyAutomatic, 0);
        AfxGetApp()->WriteProfileString(kSectionProperties, kKeyDefaultHost, "gateway.example.net");
        m_dlg = new CKeepAliveDlg(nullptr);
        m_dlg->m_linkNotices.UseBus(
            QDBusConnection::connectToBus(QString::fromStdString(m_bus.Address()), kConnection));
    }

    static void Profile(const char* section, const char* key, int value) {
        AfxGetApp()->WriteProfileInt(section, key, value);
    }

    // A start with no pass of probes of its own: the results are the test's.
    void Start() {
        m_dlg->StartService();
        m_dlg->KillTimer(kStartTimer);
        m_dlg->KillTimer(kIntervalTimer);
    }
    void Result(int service, WORD outcome, WORD error, int times = 1) {
        for (int i = 0; i < times; ++i) {
            m_dlg->OnProbeResult(static_cast<WPARAM>(service), MAKELPARAM(outcome, error));
        }
    }
    void Completed(int service, int times = 1) { Result(service, 1, 0, times); }
    // Returns once the program's connection has had an answer from the server sent after what
    // the server and the bus told it so far: it has read those too, in order.
    void SeenByTheProgram() {
        const QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetCapabilities"));
        QDBusPendingCallWatcher answer(QDBusConnection(kConnection).asyncCall(call));
        ASSERT_TRUE(ProcessEventsUntil([&] { return answer.isFinished(); }, kEventLimit));
        ProcessEventsFor(std::chrono::milliseconds(0));
    }
    void Failed(int service, WORD error, int times = 1) { Result(service, 0, error, times); }
    // Every call so far, once `count` have come: a call the program should not have made shows
    // up before the one awaited, since a connection's calls arrive in order.
    std::vector<RecordedCall> CallsOnceThere(std::size_t count) {
        EXPECT_TRUE(
            ProcessEventsUntil([&] { return m_server->Calls().size() >= count; }, kEventLimit))
            << "calls: " << m_server->Calls().size();
        return m_server->Calls();
    }

    std::string m_folder;
    SessionBus m_bus;
    std::unique_ptr<NotificationServer> m_server;
    CKeepAliveDlg* m_dlg = nullptr;
};

TEST_F(LinkNoticesTest, OneDownAtTheNthFailureOneBackInItsPlaceAndNothingWhileStopped) {
    Failed(Echo, kRefused, 5);  // stopped
    Start();
    Completed(Echo, 2);
    Failed(Echo, kRefused, 2);
    Failed(Echo, kTimedOut);
    std::vector<RecordedCall> calls = CallsOnceThere(1);
    ASSERT_EQ(calls.size(), 1u);
    const RecordedNotify down = calls[0].notify;
    EXPECT_EQ(down.summary, "The link to gateway.example.net is down");
    EXPECT_EQ(down.body, "Echo Service: Connection timed out");
    EXPECT_EQ(down.urgency, 2);
    EXPECT_EQ(down.appName, "Tethrin");
    EXPECT_EQ(down.appIcon, "tethrin");
    EXPECT_FALSE(down.picture.isNull());

    Failed(Echo, kRefused, 4);
    Completed(Echo);
    Completed(Echo, 3);
    calls = CallsOnceThere(2);
    ASSERT_EQ(calls.size(), 2u);
    const RecordedNotify back = calls[1].notify;
    EXPECT_EQ(back.summary, "The link to gateway.example.net is back");
    EXPECT_TRUE(back.body.startsWith("It was down for ")) << back.body.toStdString();
    EXPECT_EQ(back.urgency, 1);
    EXPECT_EQ(back.replacesId, down.id);

    m_dlg->StopService();
    Failed(Echo, kRefused, 5);
    Start();  // takes the notice of before away
    Failed(Echo, kRefused, 3);
    calls = CallsOnceThere(4);
    ASSERT_EQ(calls.size(), 4u);
    ASSERT_EQ(calls[2].kind, Kind::Close);
    EXPECT_EQ(calls[2].closedId, back.id);
    ASSERT_EQ(calls[3].kind, Kind::Notify);
    EXPECT_EQ(calls[3].notify.summary, "The link to gateway.example.net is down");
    EXPECT_EQ(calls[3].notify.replacesId, 0u);
}

TEST_F(LinkNoticesTest, EachServiceWhenChosenAndAWrongAnswerCountsAsAFailure) {
    Profile(kSectionAdvanced, kTagServices[Ftp].profileKey, 1);
    Profile(kSectionNotifications, kKeyEachService, 1);
    Start();
    Failed(Ftp, kRefused, 2);
    Completed(Echo);
    Result(Ftp, 0, 0);  // an answer, but not the one FTP gives
    std::vector<RecordedCall> calls = CallsOnceThere(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].notify.summary, "FTP Service on gateway.example.net failed");
    EXPECT_EQ(calls[0].notify.body, "FTP Service: Unexpected answer");
    EXPECT_EQ(calls[0].notify.urgency, 2);

    Completed(Ftp);
    calls = CallsOnceThere(2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].notify.summary, "FTP Service on gateway.example.net is back");
    EXPECT_EQ(calls[1].notify.replacesId, calls[0].notify.id);
}

TEST_F(LinkNoticesTest, FailuresCountOnceAskedForAndWithoutTheBackNoticeTheDownOneGoes) {
    Profile(kSectionNotifications, kKeyLinkDown, 0);
    Profile(kSectionNotifications, kKeyFailedChecks, 5);
    Profile(kSectionNotifications, kKeyLinkBack, 0);
    Start();
    Failed(Echo, kRefused, 6);
    Profile(kSectionNotifications, kKeyLinkDown, 1);
    Failed(Echo, kRefused, 4);  // counted from the moment they are asked for
    Failed(Echo, kTimedOut);
    std::vector<RecordedCall> calls = CallsOnceThere(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].notify.summary, "The link to gateway.example.net is down");

    Completed(Echo);
    calls = CallsOnceThere(2);
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_EQ(calls[1].kind, Kind::Close);
    EXPECT_EQ(calls[1].closedId, calls[0].notify.id);
}

// An id is the server's that gave it, and only while that server has the notice: after a
// restart the old id is another program's, after a dismissal nobody's; the back notice is then a
// new one.
TEST_F(LinkNoticesTest, TheBackNoticeReplacesTheDownOnlyWhileItsServerHasIt) {
    const struct {
        const char* what;
        std::function<void(unsigned downId)> meanwhile;
    } cases[] = {
        {"the server started again, another program given the old id",
         [this](unsigned downId) {
             m_server.reset();
             m_server = std::make_unique<NotificationServer>(m_bus.Address());
             ASSERT_EQ(m_server->ShowOthers(), downId);
         }},
        {"the user dismissed the down notice",
         [this](unsigned downId) { m_server->Dismiss(downId); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        Failed(Echo, kRefused, 3);
        std::vector<RecordedCall> calls = CallsOnceThere(1);
        ASSERT_EQ(calls.size(), 1u);
        c.meanwhile(calls[0].notify.id);
        SeenByTheProgram();
        const std::size_t before = m_server->Calls().size();
        Completed(Echo);
        calls = CallsOnceThere(before + 1);
        ASSERT_EQ(calls.size(), before + 1);
        ASSERT_EQ(calls.back().kind, Kind::Notify);
        EXPECT_EQ(calls.back().notify.summary, "The link to gateway.example.net is back");
        EXPECT_EQ(calls.back().notify.replacesId, 0u);
        m_dlg->StopService();
        m_server.reset();
        m_server = std::make_unique<NotificationServer>(m_bus.Address());
    }
}

// A server that stalls is waited for however long it takes: its late id is what the back notice
// replaces, and what a stop that waited for it closes.
TEST_F(LinkNoticesTest, ALateAnswerIsTakenAndWhatWaitedForItGoesToItsId) {
    m_server->HoldAnswers();
    Start();
    Failed(Echo, kRefused, 3);
    ASSERT_EQ(CallsOnceThere(1).size(), 1u);
    Completed(Echo);
    // Held while the program runs its loop: no time-out of its own gives up on the answer.
    ProcessEventsFor(kEventLimit / 10);
    ASSERT_EQ(m_server->Calls().size(), 1u) << "something went out before the answer";
    m_server->ReleaseAnswers();
    std::vector<RecordedCall> calls = CallsOnceThere(2);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].notify.summary, "The link to gateway.example.net is back");
    EXPECT_EQ(calls[1].notify.replacesId, calls[0].notify.id);

    m_server->HoldAnswers();
    Failed(Echo, kRefused, 3);
    ASSERT_EQ(CallsOnceThere(3).size(), 3u);
    m_dlg->StopService();
    ProcessEventsFor(kEventLimit / 10);
    ASSERT_EQ(m_server->Calls().size(), 3u) << "something went out before the answer";
    m_server->ReleaseAnswers();
    calls = CallsOnceThere(4);
    ASSERT_EQ(calls.size(), 4u);
    ASSERT_EQ(calls[3].kind, Kind::Close);
    EXPECT_EQ(calls[3].closedId, calls[2].notify.id);
}

// Stopping the service takes its notice off the screen: nothing watches the link any more.
TEST_F(LinkNoticesTest, AStopWhileDownClosesTheDownNotice) {
    Start();
    Failed(Echo, kRefused, 3);
    std::vector<RecordedCall> calls = CallsOnceThere(1);
    ASSERT_EQ(calls.size(), 1u);
    m_dlg->StopService();
    calls = CallsOnceThere(2);
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_EQ(calls[1].kind, Kind::Close);
    EXPECT_EQ(calls[1].closedId, calls[0].notify.id);
}

// One outage, one set of notices: the services failing pass by pass with the link are told in
// its down notice alone, and its return is one notice.
TEST_F(LinkNoticesTest, PerServiceNoticesOnOneOutageGivesOneDownAndOneBack) {
    Profile(kSectionAdvanced, kTagServices[Ftp].profileKey, 1);
    Profile(kSectionNotifications, kKeyEachService, 1);
    Start();
    for (int pass = 0; pass < 3; ++pass) {
        Failed(Echo, kRefused);
        Failed(Ftp, kTimedOut);
    }
    Completed(Echo);
    Completed(Ftp);
    std::vector<RecordedCall> calls = CallsOnceThere(2);
    // A failure of Echo's own behind them: once it is there, nothing else of the outage is
    // still on its way.
    Profile(kSectionNotifications, kKeyFailedChecks, 1);
    Failed(Echo, kRefused);
    calls = CallsOnceThere(3);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].notify.summary, "The link to gateway.example.net is down");
    EXPECT_EQ(calls[0].notify.body,
              "Echo Service: Connection refused\nFTP Service: Connection timed out");
    EXPECT_EQ(calls[1].notify.summary, "The link to gateway.example.net is back");
    EXPECT_EQ(calls[1].notify.replacesId, calls[0].notify.id);
    EXPECT_EQ(calls[2].notify.summary, "Echo Service on gateway.example.net failed");
}

}  // namespace
