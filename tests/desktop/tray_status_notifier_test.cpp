// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's tray icon on a StatusNotifierItem host (KDE Plasma, GNOME with the
// AppIndicator extension): the test is the host, reading the item, activating it and walking and
// clicking the menu it exports, and judges from the servers' side.
#include <algorithm>
#include <thread>

#include "tests/desktop/tethrin_on_desktop.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kStoppedTip = "Tethrin - click once to start service";
const std::string kConnectedTip = "Tag service connected to 127.0.0.1";

class TrayOnStatusNotifier : public TethrinOnDesktop {
protected:
    void SetUp() override { StartDesktop(DesktopSession::Tray::StatusNotifier); }

    static LightColours PictureColours(const StatusNotifierItemClient& item) {
        const std::vector<QImage> pictures = item.IconPixmaps();
        return pictures.empty() ? LightColours{}
                                : CountLightColours(pictures.front(), pictures.front().rect());
    }
};

TEST_F(TrayOnStatusNotifier, TheItemShowsTheStoppedLookAndNoXEmbedIcon) {
    StartTethrin(EchoProfile(2, false));
    const std::optional<StatusNotifierItemClient> item = WaitForItem();
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(WaitForToolTip(*item, kStoppedTip), kStoppedTip);
    const std::vector<QImage> pictures = item->IconPixmaps();
    ASSERT_FALSE(pictures.empty());
    // The host picks the size it draws: each is drawn for it, the XPM's own 32 by 32 among them.
    std::vector<QSize> sizes;
    for (const QImage& picture : pictures) {
        sizes.push_back(picture.size());
    }
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), QSize(32, 32)), sizes.end());
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), QSize(64, 64)), sizes.end());
    // The wall jack: its yellow plug, no modem lights.
    const LightColours colours = PictureColours(*item);
    EXPECT_GT(colours.yellow, 0) << colours;
    EXPECT_EQ(colours.green + colours.red, 0) << colours;
}

TEST_F(TrayOnStatusNotifier, ActivateStartsTheServiceAtOnceAndAgainStopsIt) {
    Serve("echo", EchoPayload);
    StartTethrin(EchoProfile(2, false));
    const std::optional<StatusNotifierItemClient> item = WaitForItem();
    ASSERT_TRUE(item.has_value());
    std::this_thread::sleep_for(SinceLaunch());
    EXPECT_EQ(Server("echo").Accepted(), 0u) << "Manual mode: nothing before a start";

    const auto activated = Clock::now();
    ASSERT_TRUE(item->Activate(0, 0));
    const std::vector<ServerRecord> first = Server("echo").Finished(1, 2s);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_LT(first.front().accepted - activated, 1s) << "not at once: the interval is 2 s";
    EXPECT_EQ(WaitForToolTip(*item, kConnectedTip), kConnectedTip);
    const LightColours connected = PictureColours(*item);
    EXPECT_GT(connected.green, 0) << connected;
    EXPECT_EQ(connected.red + connected.yellow, 0) << connected;
    // Running: the next one an interval later.
    const std::vector<ServerRecord> running = Server("echo").Finished(2, 5s);
    ASSERT_EQ(running.size(), 2u);

    // A press of its own, not a double click's second: the session sets no double-click
    // interval, so the program has Qt's 400 ms.
    std::this_thread::sleep_for(800ms);
    ASSERT_TRUE(item->Activate(0, 0));
    EXPECT_EQ(WaitForToolTip(*item, kStoppedTip), kStoppedTip);
    const AfterStop after = WatchAfterStop("echo", running[0], running[1]);
    EXPECT_EQ(after.later, after.atStop);
}

TEST_F(TrayOnStatusNotifier, TheExportedMenuHoldsTheSevenEntriesAndItsExitEndsTheProgram) {
    StartTethrin(EchoProfile(3600, false));
    const std::optional<StatusNotifierItemClient> item = WaitForItem();
    ASSERT_TRUE(item.has_value());
    const std::optional<MenuEntry> root = item->MenuLayout();
    ASSERT_TRUE(root.has_value());

    struct Expected {
        const char* label;  // empty for a separator
    };
    const Expected expected[] = {{"Status"},        {"Options"}, {"Help"}, {""},
                                 {"About Tethrin"}, {""},        {"Exit"}};
    ASSERT_EQ(root->children.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const MenuEntry& entry = root->children[i];
        const bool separator = *expected[i].label == '\0';
        EXPECT_EQ(entry.separator, separator) << "entry " << i;
        if (!separator) {
            EXPECT_EQ(entry.label, expected[i].label) << "entry " << i;
        }
        EXPECT_TRUE(entry.enabled && entry.visible) << "entry " << i;
        EXPECT_TRUE(entry.children.empty()) << "entry " << i;
    }

    ASSERT_TRUE(item->ClickMenuEntry(root->children.back().id));
    ExpectExitsWithStatusZero();
    EXPECT_TRUE(m_desktop->Watcher()->WaitForItemGone(5s));
}

// On X the program places its own menu where the host asked for it, wherever the pointer is.
TEST_F(TrayOnStatusNotifier, TheHostsMenuRequestOpensOneMenuAndItsAboutOpensTheBox) {
    StartTethrin(EchoProfile(3600, false));
    const std::optional<StatusNotifierItemClient> item = WaitForItem();
    ASSERT_TRUE(item.has_value());
    X().MovePointer({700, 500});
    const auto asked = Clock::now();
    ASSERT_TRUE(item->ContextMenu(100, 100));
    const std::optional<XWindow> menu = X().WaitForPopup(Pid(), 5s);
    const auto menuCame = Clock::now() - asked;
    ASSERT_TRUE(menu.has_value());
    EXPECT_LE((menu->frame.topLeft() - QPoint(100, 100)).manhattanLength(), 4)
        << "menu at " << menu->frame.x() << "," << menu->frame.y();
    std::this_thread::sleep_for(2 * menuCame);  // a second menu would be up by now
    EXPECT_EQ(MenusShown(), 1);
    X().TypeKeys({"Down", "Down", "Down", "Down", "Return"});  // the fourth command
    const std::optional<XWindow> about = X().WaitForWindow(Pid(), "About Tethrin", 5s);
    ASSERT_TRUE(about.has_value());
    X().PressKey(*about, "Escape");
    EXPECT_TRUE(X().WaitForNoWindow(Pid(), "About Tethrin", 5s));
}

// Interval 0 changes the look thousands of times a second: the host is told of a change at
// most five times a second (each of the picture and the tooltip), the first at once and the
// last within a fifth of a second, so a count over a window of N seconds is at most 5 N + 2.
TEST_F(TrayOnStatusNotifier, AtIntervalZeroTheHostHearsOfAtMostFiveChangesASecond) {
    Serve("echo", EchoPayload);
    StartTethrin(EchoProfile(0, true));
    const std::optional<StatusNotifierItemClient> item = WaitForItem();
    ASSERT_TRUE(item.has_value());
    ASSERT_GE(Server("echo").Finished(100, 10s).size(), 100u) << "the probes are not running";

    const StatusNotifierWatcher::SignalCounts before = m_desktop->Watcher()->SignalsReceived();
    const auto started = Clock::now();
    std::this_thread::sleep_for(3s);
    const StatusNotifierWatcher::SignalCounts after = m_desktop->Watcher()->SignalsReceived();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const long icons = after.icon - before.icon, tips = after.toolTip - before.toolTip;
    const long bound = static_cast<long>(5 * seconds) + 2;
    std::printf("over %.2f s: %ld NewIcon, %ld NewToolTip, %ld menu signals\n", seconds, icons,
                tips, after.menu - before.menu);
    EXPECT_GE(icons, 1) << "the looks change at interval 0";
    EXPECT_LE(icons, bound);
    EXPECT_LE(tips, bound);
    EXPECT_EQ(after.item - before.item, icons + tips) << "no other signal of the item";
    EXPECT_EQ(after.menu, before.menu);

    ASSERT_TRUE(item->Activate(0, 0));  // stopped: the last look is the stopped one
    EXPECT_EQ(WaitForToolTip(*item, kStoppedTip), kStoppedTip);
}

}  // namespace
