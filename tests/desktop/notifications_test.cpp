// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's notices of the link on an X desktop with trayer: to the test's notification
// service on the session bus, drawn by dunst as a user's desktop draws them, and, with no
// service on the bus, as the tray icon's own message; with a StatusNotifierItem host instead and
// no service, nowhere. The echo service is refused until the
// test starts it. With TETHRIN_HELP_PICTURES naming a folder, dunst's picture of the down notice
// is kept there for the help page (scripts/options-pictures.sh).
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/desktop/tethrin_on_desktop.h"
#include "tests/support/notification_server.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kDunst = "/usr/bin/dunst";

// Dark and light pixels both: text drawn on a box.
bool HasText(const QImage& picture) {
    int dark = 0, light = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const int value = qGray(picture.pixel(x, y));
            dark += value < 0x60;
            light += value > 0xA0;
        }
    }
    return dark > 50 && light > 50;
}

class NotificationsOnX : public TethrinOnDesktop {
protected:
    void SetUp() override { StartDesktop(DesktopSession::Tray::XEmbed); }

    // The first popup window that `find` finds showing text.
    template <typename Find>
    std::optional<XWindow> WaitForDrawnPopup(Find find) {
        const auto deadline = std::chrono::steady_clock::now() + kEventLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (const std::optional<XWindow> popup = find()) {
                const QImage picture = X().Screenshot("popup").copy(popup->frame);
                if (HasText(picture)) {
                    m_popupPicture = picture;
                    return popup;
                }
            }
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }

    QImage m_popupPicture;
};

// The program's threads that Qt's pool started.
int PooledThreads(pid_t pid) {
    int pooled = 0;
    std::error_code ignored;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        pooled += name == "Thread (pooled)" ? 1 : 0;
    }
    return pooled;
}

TEST_F(NotificationsOnX, OneDownNoticeAfterThreeRefusedPassesAndOneBackInItsPlace) {
    NotificationServer service(m_desktop->Bus().Address());
    StartTethrin(EchoProfile(1, true));
    ASSERT_TRUE(service.WaitForCalls(1, kEventLimit)) << "no down notice";
    std::vector<RecordedNotify> notices = service.Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].appName, "Tethrin");
    EXPECT_EQ(notices[0].summary, "The link to 127.0.0.1 is down");
    EXPECT_EQ(notices[0].body, "Echo Service: Connection refused");
    EXPECT_EQ(notices[0].urgency, 2);
    EXPECT_EQ(notices[0].replacesId, 0u);
    EXPECT_FALSE(notices[0].picture.isNull());

    Serve("echo", EchoPayload);
    ASSERT_TRUE(service.WaitForCalls(2, kEventLimit)) << "no back notice";
    // Three more passes, all answered: nothing more to tell.
    ASSERT_GE(Server("echo").Finished(3, kEventLimit).size(), 3u);
    notices = service.Notices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].summary, "The link to 127.0.0.1 is back");
    EXPECT_TRUE(notices[1].body.startsWith("It was down for ")) << notices[1].body.toStdString();
    EXPECT_EQ(notices[1].urgency, 1);
    EXPECT_EQ(notices[1].replacesId, notices[0].id);
    fprintf(stderr, "POOLED %d\n", PooledThreads(Pid()));
}

TEST_F(NotificationsOnX, WithNoNotificationServiceTheTrayIconSaysItItself) {
    StartTethrin(EchoProfile(1, true));
    ASSERT_TRUE(WaitForIcon().has_value());
    EXPECT_TRUE(WaitForDrawnPopup([this] { return X().WaitForPopup(Pid(), 1s); }).has_value())
        << "no message beside the icon";
    // Drawing the message takes at most one pooled thread, and that one ends once idle.
    int most = 0;
    const auto deadline = std::chrono::steady_clock::now() + kEventLimit;
    int pooled = PooledThreads(Pid());
    for (; pooled > 0 && std::chrono::steady_clock::now() < deadline;
         pooled = PooledThreads(Pid())) {
        most = std::max(most, pooled);
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_LE(most, 1);
    EXPECT_EQ(pooled, 0) << "a pooled thread stays";
}

// A StatusNotifierItem host and no notification service: the item has no messages of its own, so
// nothing is shown, and the program goes on as before.
class NotificationsOnStatusNotifier : public TethrinOnDesktop {
protected:
    void SetUp() override { StartDesktop(DesktopSession::Tray::StatusNotifier); }
};

TEST_F(NotificationsOnStatusNotifier, WithNoServiceNothingIsShownAndNothingGoesWrong) {
    Serve("echo", [](ServerSide& side) { side.Reset(); });  // every conversation fails
    StartTethrin(EchoProfile(1, true));
    ASSERT_TRUE(WaitForItem().has_value());
    ASSERT_GE(Server("echo").Finished(5, kEventLimit).size(), 5u);
    EXPECT_FALSE(m_program->WaitForExit(0ms).has_value());
    EXPECT_TRUE(X().TopLevelWindowsOf(Pid()).empty());
    EXPECT_EQ(m_program->StandardError(), "");
}

TEST_F(NotificationsOnX, DunstDrawsTheDownNotice) {
    if (access(kDunst, X_OK) != 0) {
        GTEST_SKIP() << "no " << kDunst;
    }
    const std::unique_ptr<ProgramProcess> dunst =
        m_desktop->Launch(kDunst, m_desktop->Folder(), {"-config", "/dev/null"});
    StartTethrin(EchoProfile(1, true));
    ASSERT_TRUE(
        WaitForDrawnPopup([this] { return X().WaitForPopupTitled("Dunst", 1s); }).has_value())
        << "dunst drew nothing: " << dunst->StandardError();
    const std::vector<XWindow> own = X().TopLevelWindowsOf(Pid());
    EXPECT_TRUE(std::none_of(own.begin(), own.end(), [](const XWindow& w) { return w.popup; }))
        << "the tray's own message as well";
    if (const char* folder = std::getenv("TETHRIN_HELP_PICTURES")) {
        const QString path = QString::fromStdString(std::string(folder) + "/notification.png");
        EXPECT_TRUE(m_popupPicture.save(path)) << path.toStdString();
    }
}

}  // namespace
