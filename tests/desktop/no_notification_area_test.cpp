// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on an X desktop with no tray host: the status window stands in for the icon,
// its close box minimises it (under openbox) and its context menu reaches the tray menu's
// commands; a tray host started once the window stands in gets the icon, and the close box hides
// again; a window manager starting beside the program, as at a login, puts the window on screen
// every time.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>

#include "tests/desktop/tethrin_on_desktop.h"

namespace {

using namespace std::chrono_literals;
using WmState = XDesktop::WmState;

constexpr char kNoTrayLine[] =
    "tethrin: the desktop has no notification area; the status window stays open instead\n";
constexpr char kTitle[] = "Tethrin";

std::vector<std::string> PickCommand(int n) {
    std::vector<std::string> keys(static_cast<std::size_t>(n), "Down");
    keys.push_back("Return");
    return keys;
}
// The context menu: Move and Close, About and History, then Status, Options, Help and Exit of the
// tray menu.
constexpr char kContextMenuRows[] = "TTSTTSTTTST";
constexpr int kContextExit = 8;
constexpr int kTrayExit = 5;

class NoNotificationArea : public TethrinOnDesktop {
protected:
    // No tray host; a window manager only where a test needs windows minimised for real.
    void StartWithoutTray(XDesktop::WindowManager windowManager) {
        StartDesktop(DesktopSession::Tray::Absent, DesktopSession::Display::X, windowManager);
        StartTethrin(EchoProfile(3600, false));
    }

    std::optional<XWindow> WaitForStatusWindow() {
        std::optional<XWindow> window = X().WaitForWindow(Pid(), kTitle, kEventLimit);
        EXPECT_TRUE(window.has_value()) << m_program->StandardError();
        EXPECT_TRUE(m_program->WaitForStandardError(kNoTrayLine, kEventLimit))
            << m_program->StandardError();
        return window;
    }
};

TEST_F(NoNotificationArea, TheCloseBoxMinimisesTheStatusWindow) {
    StartWithoutTray(XDesktop::WindowManager::Openbox);
    const std::optional<XWindow> window = WaitForStatusWindow();
    ASSERT_TRUE(window.has_value());
    ASSERT_TRUE(X().WaitForWmState(*window, WmState::Normal, kEventLimit));

    X().PressCloseBox(*window);
    EXPECT_TRUE(X().WaitForWmState(*window, WmState::Iconic, kEventLimit));
    EXPECT_FALSE(m_program->WaitForExit(500ms)) << "the close box ended the program";
    m_program->Signal(SIGTERM);
    ExpectExitsWithStatusZero();
    EXPECT_EQ(m_program->StandardError(), kNoTrayLine) << "said once, and nothing else";
}

TEST_F(NoNotificationArea, TheContextMenuOffersTheTrayCommandsAndItsExitEndsTheProgram) {
    StartWithoutTray(XDesktop::WindowManager::None);
    const std::optional<XWindow> window = WaitForStatusWindow();
    ASSERT_TRUE(window.has_value());
    // Right press on an empty corner of the window.
    X().Click(window->frame.bottomLeft() + QPoint(4, -4), 3);
    const std::optional<XWindow> menu = X().WaitForPopup(Pid(), kEventLimit);
    ASSERT_TRUE(menu.has_value());
    EXPECT_EQ(MenuRows(X().Screenshot("context-menu"), menu->frame), kContextMenuRows);
    X().TypeKeys(PickCommand(kContextExit));
    ExpectExitsWithStatusZero();
    EXPECT_EQ(m_program->StandardError(), kNoTrayLine);
}

TEST_F(NoNotificationArea, ATrayHostStartedLaterGetsTheIconAndTheCloseBoxHidesAgain) {
    StartWithoutTray(XDesktop::WindowManager::None);
    const std::optional<XWindow> window = WaitForStatusWindow();
    // The window and the line show that the program found no tray and stands in for it: a
    // tray host started now comes after that, however long the start took.
    ASSERT_TRUE(window.has_value());
    X().StartTrayHost();
    const std::optional<XWindow> icon = WaitForIcon();
    ASSERT_TRUE(icon.has_value()) << "no icon in the tray started late";
    ASSERT_FALSE(X().TopLevelWindowsOf(Pid()).empty()) << "the window stays as it was";

    // With no window manager a minimised window would stay on the screen: this one goes.
    X().PressCloseBox(*window);
    EXPECT_TRUE(X().WaitForNoWindow(Pid(), kTitle, kEventLimit));

    X().Click(icon->frame.center(), 3);
    ASSERT_TRUE(X().WaitForPopup(Pid(), kEventLimit).has_value());
    X().TypeKeys(PickCommand(kTrayExit));
    ExpectExitsWithStatusZero();
    EXPECT_EQ(m_program->StandardError(), kNoTrayLine);
}

// At a login the window manager and the program start together: openbox started 0 to 0.1 s
// before the program, every core busy, fifty times. The status window is on screen every time,
// although openbox may leave a map request unread that comes in the middle of its start-up.
TEST_F(NoNotificationArea, AWindowManagerStartingBesideTheProgramHasTheWindowOnScreenEveryTime) {
    constexpr const char* kOpenbox = "/usr/bin/openbox";
    constexpr const char* kStress = "/usr/bin/stress-ng";
    ASSERT_EQ(access(kOpenbox, X_OK), 0) << "scripts/deps.sh installs openbox";
    ASSERT_EQ(access(kStress, X_OK), 0) << "scripts/deps.sh installs stress-ng";
    StartDesktop(DesktopSession::Tray::Absent, DesktopSession::Display::X,
                 XDesktop::WindowManager::None);
    const std::unique_ptr<ProgramProcess> load = m_desktop->Launch(
        kStress, m_desktop->Folder(),
        {"--cpu", std::to_string(std::max(1u, std::thread::hardware_concurrency())), "--timeout",
         "600s", "--quiet"});
    constexpr int kStarts = 50;
    int onScreen = 0;
    for (int start = 0; start < kStarts; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        X().LaunchWindowManager();
        // The program starts 0 to 98 ms after the window manager.
        std::this_thread::sleep_for(std::chrono::milliseconds(start * 2));
        StartTethrin(EchoProfile(3600, false));
        const std::optional<XWindow> window = X().WaitForWindow(Pid(), kTitle, kEventLimit);
        EXPECT_TRUE(window.has_value()) << "never mapped";
        if (window && X().WaitForWmState(*window, WmState::Normal, kEventLimit)) {
            ++onScreen;
        }
        m_program->Signal(SIGTERM);
        ExpectExitsWithStatusZero();
        EXPECT_TRUE(X().EndWindowManager());
    }
    EXPECT_EQ(onScreen, kStarts);
    load->Signal(SIGTERM);  // its workers end with it
    EXPECT_TRUE(load->WaitForExit(kEventLimit).has_value());
}

}  // namespace
