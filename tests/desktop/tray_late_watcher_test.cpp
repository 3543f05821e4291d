// SPDX-License-Identifier: GPL-3.0-or-later
// The real program started before any StatusNotifierItem host, on X and on Wayland: a watcher
// that appears later gets the item, as does one started again after the first has gone and one
// that takes the name over from another; the status window that stands in for the icon goes and
// comes back with the watcher, as it does with an X tray.

#include "tests/desktop/tethrin_on_desktop.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Claim = StatusNotifierWatcher::Claim;

constexpr char kNoTrayLine[] =
    "tethrin: the desktop has no notification area; the status window stays open instead\n";
const std::string kStoppedTip = "Tethrin - click once to start service";

std::string DisplayName(const testing::TestParamInfo<DesktopSession::Display>& info) {
    return info.param == DesktopSession::Display::X ? "X" : "Wayland";
}

class LateWatcher : public TethrinOnDesktop,
                    public testing::WithParamInterface<DesktopSession::Display> {
protected:
    void SetUp() override {
        StartDesktop(DesktopSession::Tray::Absent, GetParam());
        StartTethrin(EchoProfile(3600, false));
        // The program has looked for a notification area and found none.
        ASSERT_TRUE(m_program->WaitForStandardError(kNoTrayLine, 10s))
            << m_program->StandardError();
    }

    // A watcher of its own on the session's bus, and the item once it has registered with it.
    std::optional<StatusNotifierItemClient> StartWatcher(Claim claim = Claim::Sole) {
        m_watchers.push_back(
            std::make_unique<StatusNotifierWatcher>(m_desktop->Bus().Address(), claim));
        const auto started = Clock::now();
        const std::optional<StatusNotifierItemAddress> item = m_watchers.back()->WaitForItem(10s);
        if (!item) {
            return std::nullopt;
        }
        // Within a second by design; the bound above is only for a loaded machine.
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
        std::printf("registered %lld ms after watcher %d started\n", static_cast<long long>(ms),
                    m_started);
        return StatusNotifierItemClient(m_watchers.back()->Connection(), *item);
    }
    void StopWatcher() { m_watchers.erase(m_watchers.begin()); }

    std::vector<std::unique_ptr<StatusNotifierWatcher>> m_watchers;
    int m_started = 0;
};

TEST_P(LateWatcher, AWatcherGetsTheItemWhenItComesAndAgainWhenItComesBackOrIsReplaced) {
    std::optional<StatusNotifierItemClient> item = StartWatcher();
    ASSERT_TRUE(item.has_value()) << "no item for a watcher started after the program";
    EXPECT_EQ(WaitForToolTip(*item, kStoppedTip), kStoppedTip);

    StopWatcher();
    item = StartWatcher();
    ASSERT_TRUE(item.has_value()) << "no item for the watcher started again";
    EXPECT_EQ(WaitForToolTip(*item, kStoppedTip), kStoppedTip);

    item = StartWatcher(Claim::TakeOver);
    ASSERT_TRUE(item.has_value()) << "no item for the watcher that took the name over";
    StopWatcher();  // the one it took the name from

    const std::optional<MenuEntry> root = item->MenuLayout();
    ASSERT_TRUE(root.has_value());
    ASSERT_FALSE(root->children.empty());
    ASSERT_TRUE(item->ClickMenuEntry(root->children.back().id));  // Exit
    ExpectExitsWithStatusZero();
    EXPECT_EQ(m_program->StandardError(), kNoTrayLine) << "said once, and nothing else";
}

INSTANTIATE_TEST_SUITE_P(OnEachDisplay, LateWatcher,
                         testing::Values(DesktopSession::Display::X,
                                         DesktopSession::Display::Wayland),
                         DisplayName);

// The stand-in window follows the watcher as it follows an X tray: once a watcher has the item,
// the close box hides the window; when the watcher goes, the window comes back.
class LateWatcherOnX : public LateWatcher {};

TEST_P(LateWatcherOnX, TheStatusWindowHidesOnItsCloseBoxWhileAWatcherIsThereAndReturnsWithout) {
    const std::optional<XWindow> window = X().WaitForWindow(Pid(), "Tethrin", 10s);
    ASSERT_TRUE(window.has_value());
    ASSERT_TRUE(StartWatcher().has_value());
    X().PressCloseBox(*window);
    EXPECT_TRUE(X().WaitForNoWindow(Pid(), "Tethrin", 5s)) << "still up after its close box";

    StopWatcher();
    EXPECT_TRUE(X().WaitForWindow(Pid(), "Tethrin", 5s).has_value())
        << "no way back to the program with the watcher gone";
    EXPECT_FALSE(m_program->WaitForExit(0ms).has_value());
}

INSTANTIATE_TEST_SUITE_P(OnX, LateWatcherOnX, testing::Values(DesktopSession::Display::X),
                         DisplayName);

}  // namespace
