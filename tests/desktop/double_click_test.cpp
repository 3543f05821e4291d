// SPDX-License-Identifier: GPL-3.0-or-later
// A double click on the real program's icon in an X11 system tray (trayer): its first press
// toggles the service, its second changes nothing. Judged from the echo server's side, and from
// the icon's look once the tray menu has shown that both presses have been handled.
#include "tests/desktop/tethrin_on_desktop.h"

#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The stopped look: the wall jack with its yellow plug, no modem lights.
bool Stopped(const LightColours& c) {
    return c.yellow > 0 && c.green + c.red == 0;
}

class DoubleClick : public TethrinOnDesktop {
protected:
    void SetUp() override {
        StartDesktop(DesktopSession::Tray::XEmbed);
        Serve("echo", EchoPayload);
    }

    // The icon once it shows how the program started; false if it did not come.
    std::optional<XWindow> StartWithIcon(int interval, bool automatic) {
        m_started = Clock::now();
        StartTethrin(EchoProfile(interval, automatic));
        std::optional<XWindow> icon = WaitForIcon();
        if (icon && !automatic) {
            EXPECT_TRUE(Stopped(WaitForIconColours(*icon, Stopped)));
        }
        return icon;
    }

    // Double clicks the icon and returns once the program has handled both presses: its clicks
    // are handled in turn, so a right press that opens the menu comes after them.
    void DoubleClickAndWait(const XWindow& icon) {
        X().DoubleClick(icon.frame.center(), 1);
        QPoint pressedAt;
        ASSERT_TRUE(OpenMenu(icon, &pressedAt).has_value());
        X().TypeKeys({"Escape"});
        ASSERT_TRUE(X().WaitForNoPopup(Pid(), kEventLimit));
    }

    Clock::time_point m_started;
};

TEST_F(DoubleClick, FromManualStartsTheServiceOnce) {
    constexpr std::chrono::milliseconds kInterval = 1s;
    const std::optional<XWindow> icon = StartWithIcon(1, false);
    ASSERT_TRUE(icon.has_value());
    ASSERT_EQ(Server("echo").Accepted(), 0u) << "Manual probes nothing before a click";

    DoubleClickAndWait(*icon);
    // Running: the pass at once, then the interval's. A start undone by the second press leaves
    // at most the first; a second start would bring its own pass at once right after it.
    const std::vector<ServerRecord> passes = Server("echo").Finished(2, kEventLimit);
    ASSERT_GE(passes.size(), 2u) << "the service does not run";
    EXPECT_GE(passes[1].accepted - passes[0].accepted, kInterval / 2)
        << "two passes at once: the service was started twice";
    EXPECT_FALSE(
        Stopped(WaitForIconColours(*icon, [](const LightColours& c) { return !Stopped(c); })));
}

TEST_F(DoubleClick, FromAutomaticStopsTheServiceOnce) {
    const std::optional<XWindow> icon = StartWithIcon(3600, true);
    ASSERT_TRUE(icon.has_value());
    const std::vector<ServerRecord> first = Server("echo").Finished(1);
    ASSERT_EQ(first.size(), 1u) << "Automatic probes at once";
    // How long the program took to its first pass, on this machine under this load: a start
    // after the double click would bring its pass at once sooner than that.
    const auto firstPass = first[0].accepted - m_started;

    DoubleClickAndWait(*icon);
    EXPECT_TRUE(Stopped(WaitForIconColours(*icon, Stopped)));
    std::this_thread::sleep_for(2 * firstPass);
    EXPECT_EQ(Server("echo").Accepted(), 1u) << "started again after the stop";
    EXPECT_TRUE(Stopped(WaitForIconColours(*icon, Stopped)));
    EXPECT_FALSE(m_program->WaitForExit(0ms).has_value());
}

}  // namespace
