// The real program on an X desktop with a window manager and no tray host: the status window
// stands in for the icon, its close box minimises it and its context menu reaches the tray
// menu's commands; a tray host started later gets the icon, and the close box hides again.
#include <thread>

#include "tests/desktop/tethrin_on_desktop.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using WmState = XDesktop::WmState;

constexpr char kNoTrayLine[] =
    "tethrin: the desktop has no notification area; the status window stays open instead\n";
constexpr char kTitle[] = "Tethrin";

std::vector<std::string> PickCommand(int n) {
    std::vector<std::string> keys(static_cast<std::size_t>(n), "Down");
    keys.push_back("Return");
    return keys;
}
// The context menu: Move, Close, About, then Status, Options, Help and Exit of the tray menu.
// The first three underline their mnemonics, a row of its own under each.
constexpr char kContextMenuRows[] = "TTTTSTTSTTTST";
constexpr int kContextExit = 7;
constexpr int kTrayExit = 5;

class NoNotificationArea : public TethrinOnDesktop {
protected:
    void SetUp() override {
        StartDesktop(DesktopSession::Tray::Absent, DesktopSession::Display::X,
                     XDesktop::WindowManager::Openbox);
    }

    // Right press on an empty corner of the window; the menu, once it is there.
    std::optional<XWindow> OpenContextMenu(const XWindow& window) {
        X().Click(window.frame.bottomLeft() + QPoint(4, -4), 3);
        return X().WaitForPopup(Pid(), 5s);
    }
};

TEST_F(NoNotificationArea, TheStatusWindowStaysReachableAndItsMenuEndsTheProgram) {
    StartTethrin(EchoProfile(3600, false));
    const std::optional<XWindow> window = X().WaitForWindow(Pid(), kTitle, 10s);
    ASSERT_TRUE(window.has_value()) << m_program->StandardError();
    ASSERT_TRUE(X().WaitForWmState(*window, WmState::Normal, 5s));
    EXPECT_TRUE(m_program->WaitForStandardError(kNoTrayLine, 5s)) << m_program->StandardError();

    X().PressCloseBox(*window);
    EXPECT_TRUE(X().WaitForWmState(*window, WmState::Iconic, 5s));
    EXPECT_FALSE(m_program->WaitForExit(0ms)) << "the close box ended the program";

    X().Activate(*window);
    ASSERT_TRUE(X().WaitForWmState(*window, WmState::Normal, 5s));
    const std::optional<XWindow> shown = X().WaitForWindow(Pid(), kTitle, 5s);
    ASSERT_TRUE(shown.has_value());
    const std::optional<XWindow> menu = OpenContextMenu(*shown);
    ASSERT_TRUE(menu.has_value());
    EXPECT_EQ(MenuRows(X().Screenshot("context-menu"), menu->frame), kContextMenuRows);
    X().TypeKeys(PickCommand(kContextExit));
    ExpectExitsWithStatusZero();
    EXPECT_EQ(m_program->StandardError(), kNoTrayLine) << "said once, and nothing else";
}

TEST_F(NoNotificationArea, ATrayHostStartedLaterGetsTheIconAndTheCloseBoxHidesAgain) {
    StartTethrin(EchoProfile(3600, false));
    const auto started = Clock::now();
    const std::optional<XWindow> window = X().WaitForWindow(Pid(), kTitle, 10s);
    ASSERT_TRUE(window.has_value()) << m_program->StandardError();
    ASSERT_TRUE(m_program->WaitForStandardError(kNoTrayLine, 5s)) << m_program->StandardError();

    std::this_thread::sleep_until(started + 5s);
    X().StartTrayHost();
    const std::optional<XWindow> icon = WaitForIcon();
    ASSERT_TRUE(icon.has_value()) << "no icon in the tray started late";
    EXPECT_EQ(X().WmStateOf(*window), WmState::Normal) << "the window stays as it was";

    X().PressCloseBox(*window);
    EXPECT_TRUE(X().WaitForNoWindow(Pid(), kTitle, 5s));
    EXPECT_NE(X().WmStateOf(*window), WmState::Iconic) << "hidden, not minimised";

    X().Click(icon->frame.center(), 3);
    ASSERT_TRUE(X().WaitForPopup(Pid(), 5s).has_value());
    X().TypeKeys(PickCommand(kTrayExit));
    ExpectExitsWithStatusZero();
    EXPECT_EQ(m_program->StandardError(), kNoTrayLine);
}

}  // namespace
