// SPDX-License-Identifier: GPL-3.0-or-later
// The real program in a Wayland session: weston with no DISPLAY beside it, and the test as the
// StatusNotifierItem host on the session bus, which is how a Wayland desktop shows tray icons.
// Judged from the servers' side, from the compositor's log and from what the process loaded.
#include <signal.h>

#include "tests/desktop/tethrin_on_desktop.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kStoppedTip = "Tethrin - click once to start service";

class TrayOnWayland : public TethrinOnDesktop {
protected:
    void SetUp() override { StartDesktop(Host(), DesktopSession::Display::Wayland); }
    virtual DesktopSession::Tray Host() const { return DesktopSession::Tray::StatusNotifier; }

    // The program picked its platform by itself from WAYLAND_DISPLAY: nothing forces one.
    void ExpectOnTheWaylandPlatform() {
        const std::vector<std::string> plugins = QtPlatformPluginsOf(Pid());
        EXPECT_EQ(plugins, std::vector<std::string>{"libqwayland-generic.so"});
        EXPECT_EQ(m_program->StandardError().find("no display found"), std::string::npos);
    }

    std::optional<int> MenuEntryId(const StatusNotifierItemClient& item, const QString& label) {
        const std::optional<MenuEntry> root = item.MenuLayout();
        if (!root) {
            return std::nullopt;
        }
        for (const MenuEntry& entry : root->children) {
            if (entry.label == label && entry.enabled && entry.visible) {
                return entry.id;
            }
        }
        return std::nullopt;
    }
};

TEST_F(TrayOnWayland, OnWaylandActivateStartsTheServiceAndAgainStopsIt) {
    Serve("echo", EchoPayload);
    StartTethrin(EchoProfile(1, false));
    const std::optional<StatusNotifierItemClient> item = WaitForItem();
    ASSERT_TRUE(item.has_value());
    ExpectOnTheWaylandPlatform();
    EXPECT_EQ(Server("echo").Accepted(), 0u) << "Manual mode: nothing before a start";

    const auto activated = Clock::now();
    ASSERT_TRUE(item->Activate(0, 0));
    const std::vector<ServerRecord> first = Server("echo").Finished(1, 2s);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_LT(first.front().accepted - activated, 500ms) << "not at once";
    // Running: the next one an interval later.
    const std::vector<ServerRecord> running = Server("echo").Finished(2, 2s);
    ASSERT_EQ(running.size(), 2u);

    ASSERT_TRUE(item->Activate(0, 0));
    EXPECT_EQ(WaitForToolTip(*item, kStoppedTip), kStoppedTip);
    const AfterStop after = WatchAfterStop("echo", running[0], running[1]);
    EXPECT_EQ(after.later, after.atStop);
}

TEST_F(TrayOnWayland, TheExportedMenuReachesExitAndTheProgramEndsWithStatusZero) {
    StartTethrin(EchoProfile(3600, false));
    const std::optional<StatusNotifierItemClient> item = WaitForItem();
    ASSERT_TRUE(item.has_value());
    ExpectOnTheWaylandPlatform();
    const std::optional<int> exit = MenuEntryId(*item, "Exit");
    ASSERT_TRUE(exit.has_value());
    ASSERT_TRUE(item->ClickMenuEntry(*exit));
    ExpectExitsWithStatusZero();
    EXPECT_TRUE(m_desktop->Watcher()->WaitForItemGone(5s));
    EXPECT_EQ(m_program->StandardError(), "");
}

TEST_F(TrayOnWayland, AboutFromTheMenuShowsItsBoxToTheCompositorAndATermEndsTheProgram) {
    StartTethrin(EchoProfile(3600, false));
    const std::optional<StatusNotifierItemClient> item = WaitForItem();
    ASSERT_TRUE(item.has_value());
    const std::optional<int> about = MenuEntryId(*item, "About Tethrin");
    ASSERT_TRUE(about.has_value());
    WaylandDesktop& wayland = m_desktop->Wayland();
    EXPECT_FALSE(wayland.WaitForRequest("xdg_toplevel", "set_title", "\"About Tethrin\"", 0ms))
        << "the box before it was asked for";
    ASSERT_TRUE(item->ClickMenuEntry(*about));
    ASSERT_TRUE(wayland.WaitForRequest("xdg_toplevel", "set_title", "\"About Tethrin\"", 5s));
    EXPECT_TRUE(wayland.WaitForRequest("xdg_toplevel", "set_app_id", "\"tethrin\"", 0ms));
    // The session ending under the open box: the exit sequence runs after its modal loop.
    m_program->Signal(SIGTERM);
    ExpectExitsWithStatusZero();
    EXPECT_EQ(m_program->StandardError(), "");
}

// Wayland lets no client raise or activate its own window, so a second Status can only leave the
// window that is up where it is.
TEST_F(TrayOnWayland, StatusFromTheMenuShowsOneWindowToTheCompositorHoweverOftenItIsPicked) {
    StartTethrin(EchoProfile(3600, false));
    const std::optional<StatusNotifierItemClient> item = WaitForItem();
    ASSERT_TRUE(item.has_value());
    const std::optional<int> status = MenuEntryId(*item, "Status");
    const std::optional<int> exit = MenuEntryId(*item, "Exit");
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(exit.has_value());
    WaylandDesktop& wayland = m_desktop->Wayland();
    EXPECT_EQ(wayland.RequestCount("xdg_toplevel", "set_title", "\"Tethrin\""), 0u)
        << "the window before it was asked for";

    ASSERT_TRUE(item->ClickMenuEntry(*status));
    ASSERT_TRUE(wayland.WaitForRequest("xdg_toplevel", "set_title", "\"Tethrin\"", 5s));
    EXPECT_TRUE(wayland.WaitForRequest("xdg_toplevel", "set_app_id", "\"tethrin\"", 0ms));
    ASSERT_TRUE(item->ClickMenuEntry(*status));
    // The menu's commands are handled in order: once Exit has ended the program, the second
    // Status has done all it would.
    ASSERT_TRUE(item->ClickMenuEntry(*exit));
    ExpectExitsWithStatusZero();
    // A second window, or the first made anew, would title itself again; the log may trail the
    // program's end a little.
    EXPECT_FALSE(wayland.WaitForRequest("xdg_toplevel", "set_title", "\"Tethrin\"", 1s, 2))
        << wayland.ProtocolLog();
    EXPECT_EQ(m_program->StandardError(), "");
}

// A host that asks for a menu of the item's own (ContextMenu) instead of drawing the exported
// one gets none on Wayland: a client cannot place a popup there without a surface of its own
// under the pointer, and what became of the menu was a window of the screen's size. The host has
// the exported menu.
TEST_F(TrayOnWayland, AHostsMenuRequestPutsNoWindowOnTheScreen) {
    StartTethrin(EchoProfile(3600, false));
    const std::optional<StatusNotifierItemClient> item = WaitForItem();
    ASSERT_TRUE(item.has_value());
    const std::optional<int> status = MenuEntryId(*item, "Status");
    const std::optional<int> exit = MenuEntryId(*item, "Exit");
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(exit.has_value());
    WaylandDesktop& wayland = m_desktop->Wayland();
    ASSERT_EQ(wayland.RequestCount("xdg_surface", "get_toplevel"), 0u);

    ASSERT_TRUE(item->ContextMenu(100, 100));
    // The program handles the host's requests in order: once the status window is up, all the
    // menu request did is in the log before it.
    ASSERT_TRUE(item->ClickMenuEntry(*status));
    ASSERT_TRUE(wayland.WaitForRequest("xdg_toplevel", "set_title", "\"Tethrin\"", 5s));
    EXPECT_EQ(wayland.RequestCount("xdg_surface", "get_toplevel"), 1u)
        << "a window besides the status window:\n"
        << wayland.ProtocolLog();
    EXPECT_EQ(wayland.RequestCount("xdg_toplevel", "set_title", "\"tethrin\""), 0u);
    ASSERT_TRUE(item->ClickMenuEntry(*exit));
    ExpectExitsWithStatusZero();
    EXPECT_EQ(m_program->StandardError(), "");
}

class WaylandWithNoTray : public TrayOnWayland {
protected:
    DesktopSession::Tray Host() const override { return DesktopSession::Tray::Absent; }
};

TEST_F(WaylandWithNoTray, TheServiceRunsAndTheProgramSaysSoOnceAndShowsItsWindow) {
    Serve("echo", EchoPayload);
    StartTethrin(EchoProfile(3600, true));
    // Automatic mode: the first run comes after the icon was offered to the desktop.
    ASSERT_EQ(Server("echo").Finished(1, 5s).size(), 1u);
    ExpectOnTheWaylandPlatform();
    // The status window stands in for the icon.
    EXPECT_TRUE(
        m_desktop->Wayland().WaitForRequest("xdg_toplevel", "set_title", "\"Tethrin\"", 5s));
    m_program->Signal(SIGTERM);
    ExpectExitsWithStatusZero();
    EXPECT_EQ(m_program->StandardError(),
              "tethrin: the desktop has no notification area; the status window stays open "
              "instead\n");
}

}  // namespace
