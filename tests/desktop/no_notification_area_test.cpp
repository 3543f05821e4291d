// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on an X desktop with no tray host: the status window stands in for the icon,
// its close box minimises it (under openbox) and its context menu reaches the tray menu's
// commands; a tray host started once the window stands in gets the icon, and the close box hides
// again.
#include <signal.h>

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

}  // namespace
