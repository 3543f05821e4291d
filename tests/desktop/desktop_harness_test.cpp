// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop harness on the bare tray program, on both tray protocols and on Wayland: if these
// pass, a failure of the real program's desktop tests is the program's, not the harness's.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "tests/support/desktop_session.h"

namespace {

using namespace std::chrono_literals;

// qRgb sets the alpha to 0xFF, so this is 0xFF0000FF and a comparison with it covers the alpha as
// well as the colour.
const QRgb kBareBlue = qRgb(0x00, 0x00, 0xFF);
// QSystemTrayIcon::ActivationReason, as the bare program prints it.
const char* const kTriggered = "activated 3\n";

// One fixture for all three suites, which are aliases of it and differ only in what their tests
// pass to Start. There is no SetUp: each test calls Start first, since the other helpers
// dereference the session or the program that it makes.
class BareTray : public testing::Test {
protected:
    void Start(DesktopSession::Tray tray,
               DesktopSession::Display display = DesktopSession::Display::X) {
        // The order matters: the session owns the folder in which the configuration home is made,
        // and that directory is there before the program is launched with it.
        m_desktop = std::make_unique<DesktopSession>(tray, display);
        m_configHome = m_desktop->Folder() + "/bare";
        std::filesystem::create_directory(m_configHome);
        m_program = m_desktop->Launch(BARE_TRAY, m_configHome);
    }
    void TearDown() override {
        // m_program is null if Start threw before the launch, and then there is no standard error
        // to print.
        if (HasFailure() && m_program) {
            std::fprintf(stderr, "bare_tray's standard error:\n%s\n",
                         m_program->StandardError().c_str());
        }
        // The program goes before the session, so that it does not see its display and tray vanish
        // under it while it is still running.
        m_program.reset();
        m_desktop.reset();
    }
    void ExpectEndsWithStatusZero() {
        // This is a raw wait status, so both macros are needed: after a death by signal 9 the
        // status is 9, whose exit status bits read 0, and only WIFEXITED tells it from a clean
        // end. An exit with 1 shows up as 256.
        const std::optional<int> status = m_program->WaitForExit(5s);
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    }
    XDesktop& X() { return m_desktop->X(); }
    pid_t Pid() const { return m_program->Pid(); }

    // Declared before m_program and so destroyed after it, the same order as in TearDown.
    std::unique_ptr<DesktopSession> m_desktop;
    std::string m_configHome;
    std::unique_ptr<ProgramProcess> m_program;
};

using BareTrayOnXEmbed = BareTray;

TEST_F(BareTrayOnXEmbed, TheIconIsEmbeddedInTheTrayAndShowsItsPicture) {
    Start(DesktopSession::Tray::XEmbed);
    const std::optional<XWindow> icon = X().WaitForTrayIcon(Pid(), 10s);
    ASSERT_TRUE(icon.has_value());
    EXPECT_GE(icon->frame.width(), 16);
    EXPECT_GE(icon->frame.height(), 16);
    EXPECT_TRUE(X().TopLevelWindowsOf(Pid()).empty()) << "the dialog is to stay hidden";

    // Painting follows the embedding: the picture is there within a few frames.
    const QPoint centre = icon->frame.center();
    QImage screen;
    // Up to 50 looks with 20 ms between them, a little over a second at least. The last screenshot
    // outlives the loop, so both checks after it judge the same image.
    for (int attempt = 0; attempt < 50; ++attempt) {
        screen = X().Screenshot("icon");
        if (screen.pixel(centre) == kBareBlue) {
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(screen.pixel(centre), kBareBlue) << std::hex << screen.pixel(centre);
    // Below the panel is the bare root window, not the icon.
    EXPECT_NE(screen.pixel(centre.x(), icon->frame.bottom() + 20), kBareBlue);
}

TEST_F(BareTrayOnXEmbed, ALeftPressShowsTheDialogAndEscapeHidesIt) {
    Start(DesktopSession::Tray::XEmbed);
    const std::optional<XWindow> icon = X().WaitForTrayIcon(Pid(), 10s);
    ASSERT_TRUE(icon.has_value());
    X().Click(icon->frame.center(), 1);
    EXPECT_TRUE(m_program->WaitForOutput(kTriggered, 5s)) << m_program->StandardOutput();
    const std::optional<XWindow> dialog = X().WaitForWindow(Pid(), "Bare tray", 5s);
    ASSERT_TRUE(dialog.has_value());
    X().PressKey(*dialog, "Escape");
    EXPECT_TRUE(X().WaitForNoWindow(Pid(), "Bare tray", 5s));
    // Hiding the dialog must not end the program or take its icon away.
    EXPECT_TRUE(X().TrayIconOf(Pid()).has_value());
}

TEST_F(BareTrayOnXEmbed, ARightPressOpensTheMenuAtThePointerAndExitEndsTheProgram) {
    Start(DesktopSession::Tray::XEmbed);
    const std::optional<XWindow> icon = X().WaitForTrayIcon(Pid(), 10s);
    ASSERT_TRUE(icon.has_value());
    // Off the centre on purpose: a menu opened at the icon's centre instead of the pointer would
    // be 3 + 2 = 5 away and miss the limit of 4 below.
    const QPoint pressed = icon->frame.center() + QPoint(3, 2);
    X().Click(pressed, 3);
    const std::optional<XWindow> menu = X().WaitForPopup(Pid(), 5s);
    ASSERT_TRUE(menu.has_value());
    EXPECT_LE((menu->frame.topLeft() - pressed).manhattanLength(), 4)
        << "menu at " << menu->frame.x() << "," << menu->frame.y();
    // The menu is already up, so the press has been handled and no further wait is needed to see
    // that it did not count as a left one.
    EXPECT_FALSE(m_program->WaitForOutput(kTriggered, 0ms));

    X().Click(menu->frame.center(), 1);  // its one entry, Exit
    ExpectEndsWithStatusZero();
    EXPECT_TRUE(X().WaitForNoTrayIcon(Pid(), 5s));
}

using BareTrayOnStatusNotifier = BareTray;

TEST_F(BareTrayOnStatusNotifier, TheItemRegistersWithItsToolTipAndPicture) {
    Start(DesktopSession::Tray::StatusNotifier);
    const std::optional<StatusNotifierItemAddress> item = m_desktop->Watcher()->WaitForItem(10s);
    ASSERT_TRUE(item.has_value());
    const StatusNotifierItemClient client(m_desktop->Watcher()->Connection(), *item);

    const std::optional<ItemToolTip> tip = client.ToolTip();
    ASSERT_TRUE(tip.has_value());
    // Qt sends the tool tip as the title, with no text below it.
    EXPECT_EQ(tip->title, "Bare tray");
    EXPECT_EQ(tip->text, "");
    const std::vector<QImage> pictures = client.IconPixmaps();
    ASSERT_FALSE(pictures.empty());
    const QImage& largest = pictures.front();
    // A transparent centre fails here too, since the alpha has to be 0xFF.
    EXPECT_EQ(largest.pixel(largest.width() / 2, largest.height() / 2), kBareBlue | 0xFF000000u);
    // With a watcher there, Qt does not fall back to the X tray as well.
    EXPECT_FALSE(X().TrayIconOf(Pid()).has_value());
}

TEST_F(BareTrayOnStatusNotifier, ActivateShowsTheDialog) {
    Start(DesktopSession::Tray::StatusNotifier);
    const std::optional<StatusNotifierItemAddress> item = m_desktop->Watcher()->WaitForItem(10s);
    ASSERT_TRUE(item.has_value());
    const StatusNotifierItemClient client(m_desktop->Watcher()->Connection(), *item);
    // Activation comes as a call to the item, with no pointer involved, yet the program must
    // report the same reason as for a left press on the embedded icon.
    ASSERT_TRUE(client.Activate(10, 10));
    EXPECT_TRUE(m_program->WaitForOutput(kTriggered, 5s)) << m_program->StandardOutput();
    EXPECT_TRUE(X().WaitForWindow(Pid(), "Bare tray", 5s).has_value());
}

TEST_F(BareTrayOnStatusNotifier, TheExportedMenuHoldsExitAndClickingItEndsTheProgram) {
    Start(DesktopSession::Tray::StatusNotifier);
    const std::optional<StatusNotifierItemAddress> item = m_desktop->Watcher()->WaitForItem(10s);
    ASSERT_TRUE(item.has_value());
    const StatusNotifierItemClient client(m_desktop->Watcher()->Connection(), *item);
    const std::optional<MenuEntry> root = client.MenuLayout();
    ASSERT_TRUE(root.has_value());
    // Fatal on a mismatch, since front() below needs an entry.
    ASSERT_EQ(root->children.size(), 1u);
    // A reference into root, which has to outlive it.
    const MenuEntry& exit = root->children.front();
    EXPECT_EQ(exit.label, "Exit");
    EXPECT_FALSE(exit.separator);
    EXPECT_TRUE(exit.enabled && exit.visible);

    // The id is the one the program gave in the layout just read, not a fixed number.
    ASSERT_TRUE(client.ClickMenuEntry(exit.id));
    ExpectEndsWithStatusZero();
    EXPECT_TRUE(m_desktop->Watcher()->WaitForItemGone(5s));
}

using BareTrayOnWayland = BareTray;

TEST_F(BareTrayOnWayland, TheProgramHasOnlyTheCompositorAndActivateShowsTheDialogThere) {
    Start(DesktopSession::Tray::StatusNotifier, DesktopSession::Display::Wayland);
    const std::vector<std::string> environment = m_desktop->Environment();
    EXPECT_NE(std::find(environment.begin(), environment.end(), "WAYLAND_DISPLAY=wayland-test"),
              environment.end());
    // rfind with position 0 matches only at the start of the entry. A plain find would also hit
    // WAYLAND_DISPLAY=, where DISPLAY= begins at index 8.
    EXPECT_TRUE(std::none_of(environment.begin(), environment.end(), [](const std::string& entry) {
        return entry.rfind("DISPLAY=", 0) == 0;
    }));
    const std::optional<StatusNotifierItemAddress> item = m_desktop->Watcher()->WaitForItem(10s);
    ASSERT_TRUE(item.has_value());
    // Read only once the item has registered, when Qt has already loaded its platform plugin. The
    // whole list is compared, so an X plugin loaded beside it fails.
    EXPECT_EQ(QtPlatformPluginsOf(Pid()), std::vector<std::string>{"libqwayland-generic.so"});

    WaylandDesktop& wayland = m_desktop->Wayland();
    // No dialog title before the activation, so the one awaited below can only come from it.
    EXPECT_FALSE(wayland.WaitForRequest("xdg_toplevel", "set_title", "\"Bare tray\"", 0ms));
    const StatusNotifierItemClient client(m_desktop->Watcher()->Connection(), *item);
    ASSERT_TRUE(client.Activate(10, 10));
    EXPECT_TRUE(m_program->WaitForOutput(kTriggered, 5s)) << m_program->StandardOutput();
    EXPECT_TRUE(wayland.WaitForRequest("xdg_toplevel", "set_title", "\"Bare tray\"", 5s));
    EXPECT_FALSE(wayland.WaitForRequest("xdg_toplevel", "set_title", "\"Bare\"", 0ms))
        << "the whole argument list, not a part of it";
    // A Wayland session has no X desktop to hand out, so the fixture's X() is of no use in this
    // suite.
    EXPECT_THROW(m_desktop->X(), std::logic_error);
}

// Needs no fixture: the constructor itself throws, before any program could be launched in the
// session.
TEST(WaylandSession, RefusesAnXEmbedTray) {
    EXPECT_THROW(DesktopSession(DesktopSession::Tray::XEmbed, DesktopSession::Display::Wayland),
                 std::logic_error);
}

}  // namespace
