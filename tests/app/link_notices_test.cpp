// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's notices of the link, to the test's notification service on a private bus:
// quiet while up, one down notice at the Nth failed conversation and not before, nothing more
// while down, one back notice in its place; each service on its own when chosen; nothing while
// the service is stopped; the settings read at every result.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/keepalive_dlg.h"
#include "probes/probe_messages.h"
#include "services/tag_services.h"
#include "settings/profile_keys.h"
#include "system/desktop_notifications_testing.h"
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
    LinkNoticesTest() : m_folder(MakeFolder()), m_bus(m_folder), m_server(m_bus.Address()) {
        SetNotificationBus(
            QDBusConnection::connectToBus(QString::fromStdString(m_bus.Address()), kConnection));
    }
    ~LinkNoticesTest() override {
        if (m_dlg != nullptr) {
            m_dlg->OnExit();  // the window deletes itself
        }
        SetNotificationBus(std::nullopt);
        QDBusConnection::disconnectFromBus(kConnection);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    void SetUp() override {
        RemoveSettingsFile(AfxGetApp()->ProfilePath());
        Profile(kSectionProperties, kKeyAutomatic, 0);
        AfxGetApp()->WriteProfileString(kSectionProperties, kKeyDefaultHost, "gateway.example.net");
        m_dlg = new CKeepAliveDlg(nullptr);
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
    void Failed(int service, WORD error, int times = 1) { Result(service, 0, error, times); }
    // Every call so far, once `count` have come: a call the program should not have made shows
    // up before the one awaited, since a connection's calls arrive in order.
    std::vector<RecordedCall> CallsOnceThere(std::size_t count) {
        EXPECT_TRUE(
            ProcessEventsUntil([&] { return m_server.Calls().size() >= count; }, kEventLimit))
            << "calls: " << m_server.Calls().size();
        return m_server.Calls();
    }

    std::string m_folder;
    SessionBus m_bus;
    NotificationServer m_server;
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

}  // namespace
