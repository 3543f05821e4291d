// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's tray icon in an X11 system tray (trayer), driven with the pointer and the
// keyboard as a user would, and judged from the screen and from the servers' side.
#include <thread>

#include "tests/desktop/tethrin_on_desktop.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kAboutCommand = 4;
// Pixels of a colour that two lit front lights leave in the tray's 22-pixel picture.
constexpr int kBothLights = 4;
constexpr int kExitCommand = 5;

class TrayOnXEmbed : public TethrinOnDesktop {
protected:
    void SetUp() override { StartDesktop(DesktopSession::Tray::XEmbed); }
};

TEST_F(TrayOnXEmbed, TheIconShowsConnectedWhereTheServerAnswers) {
    Serve("echo", EchoPayload);
    StartTethrin(EchoProfile(3600, true));
    const std::optional<XWindow> icon = WaitForIcon();
    ASSERT_TRUE(icon.has_value());
    ASSERT_TRUE(Server("echo").Finished(1, 5s).size() == 1u);
    const LightColours colours = WaitForIconColours(*icon, [](const LightColours& c) {
        return c.green >= kBothLights && c.red + c.yellow == 0;
    });
    EXPECT_GE(colours.green, kBothLights) << colours;
    EXPECT_EQ(colours.red, 0) << colours;
    EXPECT_EQ(colours.yellow, 0) << colours;
}

TEST_F(TrayOnXEmbed, TheIconShowsNoServiceWhereNoServerAnswers) {
    StartTethrin(EchoProfile(3600, true));  // nothing listens: refused
    const std::optional<XWindow> icon = WaitForIcon();
    ASSERT_TRUE(icon.has_value());
    const LightColours colours = WaitForIconColours(*icon, [](const LightColours& c) {
        return c.red >= kBothLights && c.green + c.yellow == 0;
    });
    EXPECT_GE(colours.red, kBothLights) << colours;
    EXPECT_EQ(colours.green, 0) << colours;
    EXPECT_EQ(colours.yellow, 0) << colours;
}

TEST_F(TrayOnXEmbed, ALeftPressStopsTheProbesAndASecondStartsThemWithAPassAtOnce) {
    Serve("echo", EchoPayload);
    StartTethrin(EchoProfile(2, true));
    const std::optional<XWindow> icon = WaitForIcon();
    ASSERT_TRUE(icon.has_value());
    const std::vector<ServerRecord> running = Server("echo").Finished(2, 5s);
    ASSERT_EQ(running.size(), 2u);

    X().Click(icon->frame.center(), 1);
    // The stopped look is the wall jack with its yellow plug, no modem lights.
    const LightColours stopped = WaitForIconColours(
        *icon, [](const LightColours& c) { return c.yellow > 0 && c.green + c.red == 0; });
    EXPECT_GT(stopped.yellow, 0) << stopped;
    EXPECT_EQ(stopped.green + stopped.red, 0) << stopped;
    // A pass under way when the press came runs to its end; after that, nothing.
    const AfterStop after = WatchAfterStop("echo", running[0], running[1]);
    EXPECT_EQ(after.later, after.atStop);
    const std::size_t stoppedAt = after.atStop;

    const auto pressed = Clock::now();
    X().Click(icon->frame.center(), 1);
    const std::vector<ServerRecord> passes = Server("echo").Finished(stoppedAt + 1, 2s);
    ASSERT_EQ(passes.size(), stoppedAt + 1);
    EXPECT_LT(passes.back().accepted - pressed, 1s) << "not at once: the interval is 2 s";
}

TEST_F(TrayOnXEmbed, ARightPressOpensOneMenuAtThePointerAndAboutOpensTheBoxThatEscapeCloses) {
    StartTethrin(EchoProfile(3600, false));
    const std::optional<XWindow> icon = WaitForIcon();
    ASSERT_TRUE(icon.has_value());
    QPoint pressedAt;
    const auto pressed = Clock::now();
    const std::optional<XWindow> menu = OpenMenu(*icon, &pressedAt);
    const auto menuCame = Clock::now() - pressed;
    ASSERT_TRUE(menu.has_value());
    EXPECT_LE((menu->frame.topLeft() - pressedAt).manhattanLength(), 4)
        << "menu at " << menu->frame.x() << "," << menu->frame.y() << ", pressed at "
        << pressedAt.x() << "," << pressedAt.y();
    std::this_thread::sleep_for(2 * menuCame);  // a second menu would be up by now
    EXPECT_EQ(MenusShown(), 1);
    // Off the menu, so that no entry is highlighted: five commands, two separators.
    X().MovePointer({700, 500});
    EXPECT_EQ(MenuRows(X().Screenshot("menu"), menu->frame), "TTTSTST");

    X().TypeKeys(PickCommand(kAboutCommand));
    const std::optional<XWindow> about = X().WaitForWindow(Pid(), "About Tethrin", 5s);
    ASSERT_TRUE(about.has_value());
    EXPECT_TRUE(X().WaitForNoPopup(Pid(), 1s));
    X().PressKey(*about, "Escape");
    EXPECT_TRUE(X().WaitForNoWindow(Pid(), "About Tethrin", 5s));
    EXPECT_FALSE(m_program->WaitForExit(0ms).has_value());
    EXPECT_TRUE(X().TrayIconOf(Pid()).has_value());
}

TEST_F(TrayOnXEmbed, ExitFromTheMenuEndsTheProgramWithStatusZeroAndTakesTheIconAway) {
    StartTethrin(EchoProfile(3600, false));
    const std::optional<XWindow> icon = WaitForIcon();
    ASSERT_TRUE(icon.has_value());
    QPoint pressedAt;
    ASSERT_TRUE(OpenMenu(*icon, &pressedAt).has_value());
    X().TypeKeys(PickCommand(kExitCommand));
    ExpectExitsWithStatusZero();
    EXPECT_TRUE(X().WaitForNoTrayIcon(Pid(), 2s));
}

}  // namespace
