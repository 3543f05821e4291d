// SPDX-License-Identifier: GPL-3.0-or-later
// Shell_NotifyIcon on the recording desktop: the record's rules, what reaches the desktop (and
// what does not), the hold-back of fast changes on a clock the test drives, and the desktop's
// input coming back as messages.
#include "winapi/tray_shell.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/process_events.h"
#include "tests/support/recording_tray.h"
#include "tests/support/recording_wnd.h"
#include "winapi/icon.h"
#include "winapi/tray_shell_host.h"
#include "winapi/wnd.h"

namespace {

using namespace std::chrono_literals;
using Kind = RecordingTrayBackend::Kind;

constexpr UINT kIconId = 7;
constexpr UINT WM_TEST_TRAY = WM_APP + 0x51;

// Two distinct icon handles; the shell only passes them on.
const QIcon* const kIconA = reinterpret_cast<const QIcon*>(0x1000);
const QIcon* const kIconB = reinterpret_cast<const QIcon*>(0x2000);

// A clock that moves only when the test moves it; each wake-up due on the way runs at its own
// time, so a held look is passed exactly when it is due.
class ManualTrayClock final : public TrayClock {
public:
    time_point Now() const override { return m_now; }
    void WakeAt(TrayIconKey key, time_point at, std::function<void()> due) override {
        m_wakes[key] = Wake{at, std::move(due)};
    }
    void Cancel(TrayIconKey key) override { m_wakes.erase(key); }

    void Advance(std::chrono::nanoseconds by) {
        const time_point to = m_now + by;
        // Each wake-up passes a look one period on, or sets none: a few thousand at the most.
        for (int i = 0; i < 100000; ++i) {
            const auto next = std::min_element(
                m_wakes.begin(), m_wakes.end(),
                [](const auto& a, const auto& b) { return a.second.at < b.second.at; });
            if (next == m_wakes.end() || next->second.at > to) {
                m_now = to;
                return;
            }
            m_now = std::max(m_now, next->second.at);
            const std::function<void()> due = std::move(next->second.due);
            m_wakes.erase(next);
            due();
        }
        ADD_FAILURE() << "the wake-ups never end";
    }
    bool Waking() const { return !m_wakes.empty(); }

private:
    struct Wake {
        time_point at;
        std::function<void()> due;
    };
    time_point m_now{std::chrono::hours(1)};
    std::map<TrayIconKey, Wake> m_wakes;
};

class TrayShell : public testing::Test {
protected:
    void SetUp() override {
        m_host.emplace(RecordedTray(), m_clock);
        RecordedTray().SetClock([this] { return m_clock.Now(); });
        RecordedTray().Clear();
        RecordedTray().SetChangePeriod(0ns);
        RecordedTray().SetAvailable(true);
    }
    void TearDown() override {
        NOTIFYICONDATA record = Record(0, nullptr, "");
        Shell_NotifyIcon(NIM_DELETE, &record);
        RecordedTray().SetChangePeriod(0ns);
        RecordedTray().SetClock(nullptr);
        m_host.reset();
    }

    NOTIFYICONDATA Record(UINT flags, HICON icon, const char* tip) {
        NOTIFYICONDATA record{};
        record.cbSize = sizeof record;
        record.hWnd = m_wnd.GetSafeHwnd();
        record.uID = kIconId;
        record.uFlags = flags;
        record.uCallbackMessage = WM_TEST_TRAY;
        record.hIcon = icon;
        std::strncpy(record.szTip, tip, sizeof record.szTip - 1);
        return record;
    }

    BOOL Call(DWORD message, UINT flags, HICON icon, const char* tip) {
        NOTIFYICONDATA record = Record(flags, icon, tip);
        return Shell_NotifyIcon(message, &record);
    }

    TrayIconKey Key() const { return {m_wnd.GetSafeHwnd(), kIconId}; }
    std::size_t Count(Kind kind) const {
        std::size_t n = 0;
        for (const auto& call : RecordedTray().Calls()) {
            n += call.kind == kind && call.key == Key() ? 1 : 0;
        }
        return n;
    }

    static constexpr UINT kAll = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    ManualTrayClock m_clock;
    RecordingWnd m_wnd;
    const std::unique_ptr<TrayClock> m_steady = MakeSteadyTrayClock();
    std::optional<TrayShellHost> m_host;
};

// Which calls succeed on which state of the icon, and what the desktop is told.
TEST_F(TrayShell, AddModifyAndDeleteFollowTheIconsExistence) {
    struct Step {
        DWORD message;
        BOOL result;
        bool shownAfter;
    };
    const Step steps[] = {
        {NIM_MODIFY, FALSE, false}, {NIM_DELETE, FALSE, false}, {NIM_ADD, TRUE, true},
        {NIM_ADD, FALSE, true},     {NIM_MODIFY, TRUE, true},   {NIM_DELETE, TRUE, false},
        {NIM_DELETE, FALSE, false}, {NIM_ADD, TRUE, true},      {3, FALSE, true},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(Call(steps[i].message, kAll, kIconA, "tip"), steps[i].result) << "step " << i;
        EXPECT_EQ(RecordedTray().Shown(Key()).has_value(), steps[i].shownAfter) << "step " << i;
    }
    EXPECT_EQ(Count(Kind::Add), 2u);
    EXPECT_EQ(Count(Kind::Remove), 1u);
}

TEST_F(TrayShell, ARecordOfAnotherSizeIsRefused) {
    NOTIFYICONDATA record = Record(kAll, kIconA, "tip");
    record.cbSize = 88;
    EXPECT_EQ(Shell_NotifyIcon(NIM_ADD, &record), FALSE);
    EXPECT_EQ(Shell_NotifyIcon(NIM_ADD, nullptr), FALSE);
    EXPECT_FALSE(RecordedTray().Shown(Key()));
}

// An add the desktop cannot show answers FALSE, yet the icon is there to modify and delete.
TEST_F(TrayShell, AnAddWithNoNotificationAreaFailsButTheIconStays) {
    RecordedTray().SetAvailable(false);
    EXPECT_EQ(Call(NIM_ADD, kAll, kIconA, "tip"), FALSE);
    EXPECT_EQ(Call(NIM_MODIFY, kAll, kIconB, "tip"), TRUE);
    EXPECT_EQ(Call(NIM_DELETE, 0, nullptr, ""), TRUE);
}

// Where no notification area shows the icon (a desktop without one, no display at all), looks
// that change at every conversation hold nothing back and wake nothing up.
TEST_F(TrayShell, WithNoNotificationAreaChangesWakeNothingUp) {
    RecordedTray().SetChangePeriod(200ms);
    RecordedTray().SetAvailable(false);
    ASSERT_EQ(Call(NIM_ADD, kAll, kIconA, "first"), FALSE);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(Call(NIM_MODIFY, kAll, i % 2 == 0 ? kIconB : kIconA, "changing"));
        EXPECT_FALSE(m_clock.Waking()) << "change " << i;
    }
    RecordedTray().ChangeHost(true);
    ASSERT_TRUE(RecordedTray().Shown(Key()));
    EXPECT_EQ(RecordedTray().Shown(Key())->icon, kIconA) << "the latest look";
    ASSERT_TRUE(Call(NIM_MODIFY, kAll, kIconB, "then"));
    EXPECT_EQ(RecordedTray().Shown(Key())->icon, kIconA) << "held: the tray has just shown one";
    EXPECT_TRUE(m_clock.Waking());
    RecordedTray().ChangeHost(false);
    EXPECT_FALSE(m_clock.Waking()) << "a tray that went takes no held look";
}

// A tray that appears gets each icon it lacks, in its latest look, once; every icon's window
// hears of each change of the notification area.
TEST_F(TrayShell, ATrayThatAppearsGetsTheIconsItLacksAndTheirWindowsAreTold) {
    RecordedTray().SetAvailable(false);
    ASSERT_EQ(Call(NIM_ADD, kAll, kIconA, "first"), FALSE);
    ASSERT_TRUE(Call(NIM_MODIFY, kAll, kIconB, "latest"));
    RecordedTray().Clear();

    const struct {
        bool available;
        std::size_t adds;
    } steps[] = {{true, 1}, {true, 0}, {false, 0}, {true, 1}};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        m_wnd.received.clear();
        RecordedTray().Clear();
        RecordedTray().ChangeHost(steps[i].available);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(Count(Kind::Add), steps[i].adds) << "step " << i;
        if (steps[i].adds != 0) {
            EXPECT_EQ(RecordedTray().Calls()[0].look.icon, kIconB) << "step " << i;
            EXPECT_EQ(RecordedTray().Calls()[0].look.tip, "latest") << "step " << i;
        }
        ASSERT_EQ(m_wnd.received.size(), 1u) << "step " << i;
        EXPECT_EQ(m_wnd.received[0].message, WM_TRAYHOSTCHANGED) << "step " << i;
        EXPECT_EQ(m_wnd.received[0].wParam, steps[i].available ? TRUE : FALSE) << "step " << i;
    }
}

// Fields without their flag keep what they had; the tip is read up to its zero.
TEST_F(TrayShell, OnlyFlaggedFieldsChange) {
    ASSERT_TRUE(Call(NIM_ADD, kAll, kIconA, "first"));
    ASSERT_TRUE(Call(NIM_MODIFY, NIF_ICON, kIconB, "ignored"));
    EXPECT_EQ(RecordedTray().Shown(Key())->icon, kIconB);
    EXPECT_EQ(RecordedTray().Shown(Key())->tip, "first");
    ASSERT_TRUE(Call(NIM_MODIFY, NIF_TIP, kIconA, "second"));
    EXPECT_EQ(RecordedTray().Shown(Key())->icon, kIconB);
    EXPECT_EQ(RecordedTray().Shown(Key())->tip, "second");

    NOTIFYICONDATA full = Record(NIF_TIP, nullptr, "");
    std::memset(full.szTip, 'x', sizeof full.szTip);  // no terminating zero at all
    ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &full));
    EXPECT_EQ(RecordedTray().Shown(Key())->tip, std::string(64, 'x'));
}

TEST_F(TrayShell, TheSameLookAgainNeverReachesTheDesktop) {
    ASSERT_TRUE(Call(NIM_ADD, kAll, kIconA, "same"));
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(Call(NIM_MODIFY, kAll, kIconA, "same"));
    }
    EXPECT_EQ(Count(Kind::Change), 0u);
    EXPECT_TRUE(Call(NIM_MODIFY, kAll, kIconB, "same"));
    EXPECT_EQ(Count(Kind::Change), 1u);
}

// A change within a period of the last pass is held, and shown when the period ends, with no
// further call: not a moment before, and however long nothing else happens.
TEST_F(TrayShell, AHeldLookIsShownWhenItsPeriodEnds) {
    constexpr auto kPeriod = 200ms;
    RecordedTray().SetChangePeriod(kPeriod);
    ASSERT_TRUE(Call(NIM_ADD, kAll, kIconA, "start"));
    const auto added = m_clock.Now();
    m_clock.Advance(kPeriod);
    ASSERT_TRUE(Call(NIM_MODIFY, kAll, kIconB, "first"));
    EXPECT_EQ(RecordedTray().Shown(Key())->tip, "first") << "after a quiet period: at once";
    m_clock.Advance(1ms);
    ASSERT_TRUE(Call(NIM_MODIFY, kAll, kIconA, "held"));
    EXPECT_EQ(RecordedTray().Shown(Key())->tip, "first");
    m_clock.Advance(kPeriod - 1ms - 1ns);
    EXPECT_EQ(RecordedTray().Shown(Key())->tip, "first") << "a nanosecond early";
    m_clock.Advance(1ns);
    ASSERT_EQ(RecordedTray().Shown(Key())->tip, "held");
    EXPECT_EQ(RecordedTray().Shown(Key())->icon, kIconA);
    EXPECT_EQ(RecordedTray().Calls().back().at, added + 2 * kPeriod);
    EXPECT_FALSE(m_clock.Waking()) << "nothing held, nothing to wake up for";
    m_clock.Advance(10 * kPeriod);
    EXPECT_EQ(Count(Kind::Change), 2u);
}

// Looks changing far faster than the period: the desktop sees a change at most once a period,
// and the last look within one period of its offer.
TEST_F(TrayShell, ABurstOfChangesReachesTheDesktopOncePerPeriodEndingOnTheLastLook) {
    constexpr auto kPeriod = 50ms;
    RecordedTray().SetChangePeriod(kPeriod);
    ASSERT_TRUE(Call(NIM_ADD, kAll, kIconA, "start"));
    const auto start = m_clock.Now();
    int changes = 0;
    while (m_clock.Now() - start < 4 * kPeriod) {
        const bool odd = changes % 2 != 0;
        Call(NIM_MODIFY, kAll, odd ? kIconA : kIconB, odd ? "receiving" : "sending");
        ++changes;
        m_clock.Advance(1ms);
    }
    // Whatever the burst left, one of these two is passed and the other comes within a period.
    Call(NIM_MODIFY, kAll, kIconA, "next to last");
    m_clock.Advance(1ms);
    Call(NIM_MODIFY, kAll, kIconB, "last");
    const auto lastOffer = m_clock.Now();
    EXPECT_NE(RecordedTray().Shown(Key())->tip, "last") << "within a period of a pass: held";
    m_clock.Advance(kPeriod);
    ASSERT_EQ(RecordedTray().Shown(Key())->tip, "last");
    const auto shownAt = RecordedTray().Calls().back().at;
    EXPECT_LE(shownAt - lastOffer, kPeriod);

    std::vector<std::chrono::steady_clock::time_point> passes;
    for (const auto& call : RecordedTray().Calls()) {
        if (call.key == Key()) {
            passes.push_back(call.at);
        }
    }
    EXPECT_GT(changes, 20);
    // The add, then one change per period at most.
    EXPECT_LE(passes.size(), static_cast<std::size_t>((shownAt - start) / kPeriod) + 2);
    EXPECT_GE(passes.size(), static_cast<std::size_t>((shownAt - start) / kPeriod));
    for (std::size_t i = 1; i < passes.size(); ++i) {
        EXPECT_GE(passes[i] - passes[i - 1], kPeriod) << i;
    }
    m_clock.Advance(2 * kPeriod);
    EXPECT_EQ(RecordedTray().Calls().back().at, shownAt) << "nothing more after the last look";
}

// On the steady clock and the event loop: a held look is shown, and so is the next one held
// after the icon had nothing to hold for a while, as at every conversation at interval 0.
TEST_F(TrayShell, OnTheSteadyClockEachHeldLookIsShownInTurn) {
    m_host.emplace(RecordedTray(), *m_steady);
    RecordedTray().SetClock(nullptr);
    RecordedTray().SetChangePeriod(200ms);
    ASSERT_TRUE(Call(NIM_ADD, kAll, kIconA, "start"));
    const auto shown = [this](const char* tip) {
        return ProcessEventsUntil([&] { return RecordedTray().Shown(Key())->tip == tip; });
    };
    ASSERT_TRUE(Call(NIM_MODIFY, kAll, kIconB, "held once"));
    ASSERT_TRUE(shown("held once"));
    for (const char* tip : {"held again", "and again"}) {
        // A change and its undoing within the period leave nothing to hold.
        ASSERT_TRUE(Call(NIM_MODIFY, kAll, kIconA, "taken back"));
        ASSERT_TRUE(Call(NIM_MODIFY, kAll, kIconB, RecordedTray().Shown(Key())->tip.c_str()));
        ASSERT_TRUE(Call(NIM_MODIFY, kAll, kIconA, tip));
        EXPECT_TRUE(shown(tip)) << tip;
    }
}

TEST_F(TrayShell, AHeldChangeDiesWithTheIcon) {
    RecordedTray().SetChangePeriod(30ms);
    ASSERT_TRUE(Call(NIM_ADD, kAll, kIconA, "a"));
    ASSERT_TRUE(Call(NIM_MODIFY, kAll, kIconB, "b"));
    ASSERT_TRUE(m_clock.Waking());
    ASSERT_TRUE(Call(NIM_DELETE, 0, nullptr, ""));
    EXPECT_FALSE(m_clock.Waking()) << "the wake-up went with the icon";
    m_clock.Advance(80ms);
    EXPECT_EQ(Count(Kind::Change), 0u);
    EXPECT_FALSE(RecordedTray().Shown(Key()));
}

// The desktop's input: each mouse message comes back as the callback message with the icon's id;
// without NIF_MESSAGE nothing is posted.
TEST_F(TrayShell, MouseInputIsPostedAsTheCallbackMessage) {
    ASSERT_TRUE(Call(NIM_ADD, kAll, kIconA, "tip"));
    const UINT mice[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONDBLCLK, WM_MBUTTONDOWN};
    for (UINT mouse : mice) {
        RecordedTray().Mouse(Key(), mouse);
    }
    ASSERT_TRUE(ProcessEventsUntil([&] { return m_wnd.received.size() == std::size(mice); }));
    for (std::size_t i = 0; i < std::size(mice); ++i) {
        EXPECT_EQ(m_wnd.received[i].message, WM_TEST_TRAY);
        EXPECT_EQ(m_wnd.received[i].wParam, kIconId);
        EXPECT_EQ(m_wnd.received[i].lParam, static_cast<LPARAM>(mice[i]));
    }

    ASSERT_TRUE(Call(NIM_DELETE, 0, nullptr, ""));
    ASSERT_TRUE(Call(NIM_ADD, NIF_ICON | NIF_TIP, kIconA, "tip"));
    RecordedTray().Mouse(Key(), WM_LBUTTONDOWN);
    RecordedTray().Mouse(TrayIconKey{m_wnd.GetSafeHwnd(), kIconId + 1}, WM_LBUTTONDOWN);
    ProcessEventsFor(50ms);
    EXPECT_EQ(m_wnd.received.size(), std::size(mice));
}

// The menu named for the icon reaches the desktop, flattened, and a choice in it comes back as
// WM_COMMAND; a resource that does not exist is refused.
TEST_F(TrayShell, TheNamedMenuIsExportedAndItsChoicesComeBackAsCommands) {
    EXPECT_EQ(Shell_SetNotifyIconMenu(m_wnd.GetSafeHwnd(), kIconId, 9999, 0), FALSE);
    EXPECT_EQ(Shell_SetNotifyIconMenu(m_wnd.GetSafeHwnd(), kIconId, 104, 1), FALSE);
    ASSERT_TRUE(Shell_SetNotifyIconMenu(m_wnd.GetSafeHwnd(), kIconId, 104, 0));
    ASSERT_TRUE(Call(NIM_ADD, kAll, kIconA, "tip"));
    const auto menu = RecordedTray().Menu(Key());
    ASSERT_EQ(menu.size(), 7u);
    EXPECT_EQ(menu[0], (TrayMenuItem{32776, "&Status"}));
    EXPECT_EQ(menu[3].id, 0u);
    EXPECT_EQ(menu[6], (TrayMenuItem{32771, "E&xit"}));

    RecordedTray().ChooseFromMenu(Key(), 32772);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !m_wnd.received.empty(); }));
    EXPECT_EQ(m_wnd.received[0].message, WM_COMMAND);
    EXPECT_EQ(m_wnd.received[0].wParam, 32772u);
}

}  // namespace
