// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's tray icon on the recording desktop: its looks event by event, the tooltips,
// the mouse messages, the tray menu and what it reaches (Help, About, Exit), the system menu's
// About entry, and a start from the tray that cannot have its interval timer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "app/keepalive_app.h"
#include "app/keepalive_dlg.h"
#include "app/tray_icon.h"
#include "app/tray_icon_testing.h"
#include "probes/probe_messages.h"
#include "res/resource.h"
#include "services/tag_services.h"
#include "settings/profile_keys.h"
#include "tests/probes/probe_harness.h"
#include "tests/support/process_events.h"
#include "tests/support/recording_tray.h"
#include "tests/support/settings_file.h"
#include "winapi/menu.h"
#include "winapi/menu_testing.h"
#include "winapi/message_box.h"
#include "winapi/message_box_testing.h"
#include "winapi/string_table_testing.h"
#include "winapi/win_app.h"
#include "winapi/wnd_testing.h"

namespace {

using namespace std::chrono_literals;

// An expected look of the tray icon. `icon` holds a resource id that ExpectLook turns into a
// handle with LoadIcon before comparing, and `tip` is compared whole, so a tip that names a host
// holds only while that host is stored.
struct Look {
    UINT icon;
    std::string tip;
};

// Takes the place of the program's help viewer for its own lifetime: the constructor swaps itself
// in and keeps what SetHelpViewer returned, and the destructor puts that back. Two of these must
// therefore end in the reverse order of their making. `requests` is declared before `m_pPrevious`,
// so the list already exists when the viewer is installed.
class RecordingHelpViewer : public HelpViewer {
public:
    RecordingHelpViewer() : m_pPrevious(SetHelpViewer(this)) {}
    ~RecordingHelpViewer() override { SetHelpViewer(m_pPrevious); }
    void Show(DWORD_PTR dwData, UINT nCmd) override { requests.push_back({dwData, nCmd}); }

    std::vector<std::pair<DWORD_PTR, UINT>> requests;

private:
    HelpViewer* m_pPrevious;
};

// Once the About box runs, notes what it shows and closes it with Escape's command.
class AboutBoxWatch {
public:
    AboutBoxWatch() {
        // A zero timer fires when events are next handled, not here. The watch must therefore be
        // made before the command that opens the box; it then looks from inside the box's own
        // event loop, while the test's thread is still held by the box.
        QTimer::singleShot(0, [this] { Look(); });
    }
    bool seen = false;
    QString title;
    QStringList texts;

private:
    void Look() {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            QTimer::singleShot(5, [this] { Look(); });
            return;
        }
        seen = true;
        title = box->windowTitle();
        // The texts are copied before the box is closed, because the test reads them after the box
        // has gone.
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            texts << label->text();
        }
        box->reject();
    }
};

// Drives a real main window against the recorded tray. SetUp prepares the settings, Open builds
// the window from them, and a test then sends input through Mouse or Command, or calls the
// window's handlers directly. The window is deleted on exit, so a test that ends it itself must
// set `m_dlg` to null, or TearDown would call OnExit on a deleted object.
class TrayIcon : public testing::Test {
protected:
    void SetUp() override {
        // The old settings go first, so the keys written below are the ones a test starts from;
        // removing the file after them would lose them again.
        RemoveSettingsFile(AfxGetApp()->ProfilePath());
        RecordedTray().Clear();
        RecordedTray().SetChangePeriod(0ns);
        // No probe runs unless a test asks for one: every service deselected.
        for (const TagServiceInfo& service : kTagServices) {
            AfxGetApp()->WriteProfileInt(kSectionAdvanced, service.profileKey, 0);
        }
        Host("example.net");
    }

    void TearDown() override {
        if (m_dlg != nullptr) {
            m_dlg->OnExit();
        }
    }

    void Host(const char* host) {
        AfxGetApp()->WriteProfileString(kSectionProperties, kKeyDefaultHost, host);
    }

    // The mode is stored before the window is built because the window picks its first look from
    // it: 0 starts stopped, 1 starts running. `m_dlg` is overwritten without ending an earlier
    // window, so a test that opens a second one exits the first beforehand.
    void Open(int automatic) {
        AfxGetApp()->WriteProfileInt(kSectionProperties, kKeyAutomatic, automatic);
        m_dlg = new CKeepAliveDlg(nullptr);
    }

    // Reads the handle from the live window. A test that looks at the icon after Exit must take a
    // copy of the key beforehand.
    TrayIconKey Key() const { return {m_dlg->GetSafeHwnd(), TRAY_ICON_ID}; }

    // `where` names the step in a failure message, for tests that check many looks in a loop. The
    // ASSERT leaves this helper alone, not the test that called it, so later steps still run after
    // a missing icon.
    void ExpectLook(const Look& expected, const std::string& where) {
        const auto shown = RecordedTray().Shown(Key());
        ASSERT_TRUE(shown) << where;
        EXPECT_EQ(shown->icon, LoadIcon(expected.icon)) << where;
        EXPECT_EQ(shown->tip, expected.tip) << where;
    }

    // The desktop's input on the icon, handled as it arrives.
    void Mouse(UINT message) {
        RecordedTray().Mouse(Key(), message);
        QCoreApplication::sendPostedEvents();
    }

    // Posts the command and has it handled before returning, so a test can check the result on its
    // next line. After ID_TRAY_EXIT the window is gone, and the caller must clear `m_dlg`.
    void Command(UINT id) {
        PostMessage(m_dlg->GetSafeHwnd(), WM_COMMAND, id, 0);
        QCoreApplication::sendPostedEvents();
    }

    // Being a member, it is built before SetUp and destroyed after TearDown, so it outlasts the
    // window.
    SocketsStarted m_sockets;
    CKeepAliveDlg* m_dlg = nullptr;
};

// The looks for the host that SetUp stores, example.net. Sending, Receiving and Connected name it,
// so they no longer match once a test stores another host; Stopped, Running and No service hold
// for any host.
const Look kStopped{IDI_STOPPED, "Tethrin - click once to start service"};
const Look kRunning{IDI_RUNNING, "Tethrin - click once to stop service"};
const Look kSending{IDI_SENDING, "Sending data to example.net"};
const Look kReceiving{IDI_RECEIVING, "Receiving data from example.net"};
const Look kConnected{IDI_CONNECTED, "Tag service connected to example.net"};
const Look kNoService{IDI_NO_SERVICE, "No service available"};

TEST_F(TrayIcon, StartUpAddsTheIconInTheLookOfTheMode) {
    const struct {
        int automatic;
        Look look;
    } cases[] = {{0, kStopped}, {1, kRunning}};
    for (const auto& c : cases) {
        // Forgets the calls of the round before, so that the first call recorded is the one this
        // window makes.
        RecordedTray().Clear();
        Open(c.automatic);
        ASSERT_FALSE(RecordedTray().Calls().empty());
        EXPECT_EQ(RecordedTray().Calls()[0].kind, RecordingTrayBackend::Kind::Add);
        ExpectLook(c.look, "Automatic " + std::to_string(c.automatic));
        m_dlg->OnExit();
        m_dlg = nullptr;
    }
}

// Every event of the look table, in one run from a stopped start, each checked as it happens.
TEST_F(TrayIcon, EachEventSelectsItsLook) {
    Open(0);
    // Packs a result as the window receives it: the service in wParam, the outcome in the low word
    // of lParam (1 connected, 0 failed) and the error in the high word. For example, result(Ftp,
    // 0, 10061) gives a low word of 0 and a high word of 10061.
    auto result = [this](int service, int outcome, int error) {
        m_dlg->OnProbeResult(static_cast<WPARAM>(service),
                             MAKELPARAM(static_cast<WORD>(outcome), static_cast<WORD>(error)));
    };
    // The order of the steps is part of the test, since a look depends on what came before. A
    // failed FTP shows No service while nothing is connected, yet the same failure leaves
    // Connected in place once Echo has completed; when Echo fails too, No service returns. After
    // the stop, activity and results leave the Stopped look alone until the next start.
    const struct {
        const char* event;
        std::function<void()> act;
        Look look;
    } steps[] = {
        {"start", [this] { m_dlg->StartService(); }, kRunning},
        {"sending", [this] { m_dlg->OnProbeActivity(PROBE_SENDING, 0); }, kSending},
        {"receiving", [this] { m_dlg->OnProbeActivity(PROBE_RECEIVING, 0); }, kReceiving},
        {"other activity", [this] { m_dlg->OnProbeActivity(3, 0); }, kReceiving},
        {"FTP fails", [&] { result(Ftp, 0, 10061); }, kNoService},
        {"Echo completes", [&] { result(Echo, 1, 0); }, kConnected},
        {"FTP fails again", [&] { result(Ftp, 0, 10061); }, kConnected},
        {"Echo fails", [&] { result(Echo, 0, 10060); }, kNoService},
        {"stop", [this] { m_dlg->StopService(); }, kStopped},
        {"sending while stopped", [this] { m_dlg->OnProbeActivity(PROBE_SENDING, 0); }, kStopped},
        {"receiving while stopped", [this] { m_dlg->OnProbeActivity(PROBE_RECEIVING, 0); },
         kStopped},
        {"result while stopped", [&] { result(Echo, 1, 0); }, kStopped},
        {"start again", [this] { m_dlg->StartService(); }, kRunning},
    };
    for (const auto& step : steps) {
        step.act();
        ExpectLook(step.look, step.event);
    }
}

// The host is read at every update with no default, and the tooltip is cut at 63 bytes, before a
// letter of two bytes rather than inside it.
TEST_F(TrayIcon, TooltipsNameTheHostAsStoredNowCutAt63) {
    const std::string host60(60, 'h');
    std::string umlauts30;
    for (int i = 0; i < 30; ++i) {
        // Two bytes in UTF-8, so the 30 letters make 60 bytes.
        umlauts30 += "\u00FC";
    }
    // "Sending data to " takes 16 bytes and leaves 47 for the host: 47 of the 60 h's, but only 23
    // umlauts, which are 46 bytes, because a 24th would need 48. That tip is 62 bytes long.
    // "Receiving data from " takes 20 bytes and leaves 43.
    const struct {
        const char* host;  // null: no key stored
        int activity;
        std::string tip;
    } cases[] = {
        {nullptr, PROBE_SENDING, "Sending data to "},
        {nullptr, PROBE_RECEIVING, "Receiving data from "},
        {"other.example", PROBE_SENDING, "Sending data to other.example"},
        {host60.c_str(), PROBE_SENDING, ("Sending data to " + host60).substr(0, 63)},
        {host60.c_str(), PROBE_RECEIVING, ("Receiving data from " + host60).substr(0, 63)},
        {umlauts30.c_str(), PROBE_SENDING, "Sending data to " + umlauts30.substr(0, 46)},
    };
    Open(0);
    m_dlg->StartService();
    for (const auto& c : cases) {
        if (c.host == nullptr) {
            // Removing the whole file takes the host key with it while the window stays open, so
            // the tip must end right after its fixed words instead of showing a host remembered
            // from before.
            RemoveSettingsFile(AfxGetApp()->ProfilePath());
        } else {
            Host(c.host);
        }
        m_dlg->OnProbeActivity(static_cast<WPARAM>(c.activity), 0);
        EXPECT_EQ(RecordedTray().Shown(Key())->tip, c.tip) << (c.host ? c.host : "(none)");
    }
    Host(host60.c_str());
    m_dlg->OnProbeResult(Echo, MAKELPARAM(1, 0));
    EXPECT_EQ(RecordedTray().Shown(Key())->tip,
              ("Tag service connected to " + host60).substr(0, 63));
    // The fixed words are 25 bytes here, so 38 of the 60 h's remain and the limit is filled
    // exactly.
    EXPECT_EQ(RecordedTray().Shown(Key())->tip.size(), 63u);
}

// Conversations switch the looks back and forth many times a pass: each look is composed once
// and kept, and again only for a host its tooltip does not name yet.
TEST_F(TrayIcon, ALookIsComposedOnceAndAgainOnlyForANewHost) {
    Open(0);
    m_dlg->StartService();
    // Taken after the start, so composing the Running look is not counted. The tests compare
    // differences because the counter is not reset between them.
    const std::uint64_t before = TrayLookCompositions();
    for (int pass = 0; pass < 3; ++pass) {
        for (int conversation = 0; conversation < 3; ++conversation) {
            m_dlg->OnProbeActivity(PROBE_SENDING, 0);
            m_dlg->OnProbeActivity(PROBE_RECEIVING, 0);
            m_dlg->OnProbeActivity(PROBE_RECEIVING, 0);
        }
        m_dlg->OnProbeResult(Echo, MAKELPARAM(1, 0));
    }
    // Three passes make 27 activities and 3 results, 30 events in all, for 3 compositions.
    EXPECT_EQ(TrayLookCompositions() - before, 3u) << "Sending, Receiving, Connected";
    ExpectLook(kConnected, "after the passes");

    Host("other.example");
    m_dlg->OnProbeActivity(PROBE_SENDING, 0);
    m_dlg->OnProbeActivity(PROBE_SENDING, 0);
    ExpectLook({IDI_SENDING, "Sending data to other.example"}, "a new host");
    // One more than before: the first Sending after the change of host composes the look again,
    // and the second reuses it.
    EXPECT_EQ(TrayLookCompositions() - before, 4u);
    m_dlg->StopService();
    m_dlg->StartService();
    ExpectLook(kRunning, "started again");
}

// Only a left press toggles; a double click (press, release, double click, release) toggles once.
TEST_F(TrayIcon, OnlyTheLeftPressTogglesTheService) {
    Open(0);
    // The cases run on one window, each starting in the state the last one left: the first press
    // starts the service, the second case changes nothing, the third stops it and the fourth
    // starts it again. The second case includes a double click with no press before it, which must
    // not toggle either.
    const struct {
        std::vector<UINT> messages;
        int running;
    } cases[] = {
        {{WM_LBUTTONDOWN}, 1},
        {{WM_LBUTTONUP, WM_MOUSEMOVE, WM_MBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONUP}, 1},
        {{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, 0},
        {{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, 1},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        for (UINT message : cases[i].messages) {
            Mouse(message);
        }
        EXPECT_EQ(m_dlg->m_bRunning, cases[i].running) << "case " << i;
        // The interval timer exists exactly while the service runs, so a toggle that changed only
        // the flag would fail here.
        EXPECT_EQ(m_dlg->m_nIntervalTimer != 0, cases[i].running != 0) << "case " << i;
        ExpectLook(cases[i].running != 0 ? kRunning : kStopped, "case " + std::to_string(i));
    }
}

TEST_F(TrayIcon, ARightPressOpensTheTrayMenuAtThePointer) {
    Open(0);
    PopupMenuRecorder menus;
    QCursor::setPos(321, 123);
    POINT pointer;
    // The position is read back and used for the comparison, so the test does not depend on the
    // pointer having landed at exactly 321, 123.
    GetCursorPos(&pointer);
    Mouse(WM_RBUTTONDOWN);
    ASSERT_EQ(menus.Menus().size(), 1u);
    const RecordedPopupMenu& menu = menus.Menus()[0];
    // A separator is recorded as id 0 with an empty text, so positions 3 and 5 match in both
    // lists.
    EXPECT_EQ(menu.ids, (std::vector<UINT>{ID_TRAY_STATUS, ID_TRAY_OPTIONS, ID_TRAY_HELP, 0,
                                           ID_TRAY_ABOUT, 0, ID_TRAY_EXIT}));
    EXPECT_EQ(menu.texts, (std::vector<CString>{"&Status", "&Options", "&Help", "",
                                                "&About Tethrin", "", "E&xit"}));
    EXPECT_EQ(menu.point.x, pointer.x);
    EXPECT_EQ(menu.point.y, pointer.y);
    EXPECT_EQ(menu.flags, TPM_LEFTALIGN | TPM_RIGHTBUTTON);
    EXPECT_EQ(menu.owner, m_dlg->GetSafeHwnd());
    EXPECT_EQ(m_dlg->m_bRunning, 0) << "the menu leaves the service alone";
}

TEST_F(TrayIcon, HelpFromTheMenuAndFromTheHelpCommandAsksForTheContents) {
    Open(0);
    RecordingHelpViewer viewer;
    PopupMenuRecorder menus;
    // The choice is set before the press, since the recorder answers the menu as it opens.
    menus.Choose(ID_TRAY_HELP);
    Mouse(WM_RBUTTONDOWN);
    QCoreApplication::sendPostedEvents();
    Command(ID_HELP);
    EXPECT_EQ(viewer.requests,
              (std::vector<std::pair<DWORD_PTR, UINT>>{{0, HELP_FINDER}, {0, HELP_FINDER}}));
}

TEST(KeepAliveApp, EveryHelpRequestOpensTheContents) {
    RecordingHelpViewer viewer;
    CKeepAliveApp app;
    // The context number and the HELP_CONTEXT command are both dropped: the viewer receives 0 and
    // HELP_FINDER, the same as from OnHelp.
    app.WinHelp(42, HELP_CONTEXT);
    app.OnHelp();
    EXPECT_EQ(viewer.requests,
              (std::vector<std::pair<DWORD_PTR, UINT>>{{0, HELP_FINDER}, {0, HELP_FINDER}}));
}

TEST_F(TrayIcon, AboutFromTheMenuShowsTheProductAndItsVersion) {
    Open(0);
    PopupMenuRecorder menus;
    menus.Choose(ID_TRAY_ABOUT);
    AboutBoxWatch watch;
    Mouse(WM_RBUTTONDOWN);
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(watch.seen);
    EXPECT_EQ(watch.title, "About Tethrin");
    // `contains` compares whole labels, so the name and version must stand alone in one label.
    EXPECT_TRUE(watch.texts.contains(QString("Tethrin ") + TETHRIN_VERSION))
        << "texts shown: " << watch.texts.join(" | ").toStdString();
}

// Only bits 4 to 15 of a system command take part: 0x0010 to 0x001F open the box, the rest go
// on to the default handling, which closes the visible window for SC_CLOSE.
TEST_F(TrayIcon, SystemCommandsOpenAboutOrGoOnToTheDefault) {
    Open(0);
    // The low four bits are ignored: 0x0013 and 0x001F both reduce to 0x0010 and open the box,
    // while 0x0030 and 0x0000 reduce to other values and do not.
    const struct {
        UINT command;
        bool about;
    } cases[] = {{0x0010, true},  {0x0013, true},  {0x001F, true},
                 {0x0030, false}, {0x0000, false}, {SC_MOVE, false}};
    for (const auto& c : cases) {
        AboutBoxWatch watch;
        m_dlg->OnSysCommand(c.command, 0);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(watch.seen, c.about) << std::hex << c.command;
        if (!watch.seen) {
            ProcessEventsFor(20ms);  // the watch's own timer ends with nothing to look at
        }
    }
    // The window is shown first, as otherwise being invisible afterwards would prove nothing about
    // SC_CLOSE. The icon must outlive the closing, which hides the window without ending the
    // program.
    m_dlg->ShowWindow(SW_SHOWNORMAL);
    m_dlg->OnSysCommand(SC_CLOSE, 0);
    ASSERT_TRUE(ProcessEventsUntil([this] { return !m_dlg->IsWindowVisible(); }));
    ExpectLook(kStopped, "after the window closed");
}

TEST_F(TrayIcon, TheSystemMenuGainsTheAboutEntryUnlessItsTextIsEmpty) {
    Open(0);
    // A reference into the window's own menu, not to be used after OnExit below. Its five items
    // are the two standard entries, a separator, About and History.
    const auto& items = m_dlg->GetSystemMenu(FALSE)->Items();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[2].flags, MF_SEPARATOR);
    EXPECT_EQ(items[3].id, IDM_ABOUTBOX);
    EXPECT_EQ(items[3].text, "&About Tethrin ...");
    EXPECT_EQ(items[4].id, IDM_HISTORY);
    EXPECT_EQ(items[4].text, "His&tory…");
    m_dlg->OnExit();
    m_dlg = nullptr;

    // The texts are removed before Open because the entries are added while the window is built.
    // With both gone, the separator is left out too and the two standard entries remain.
    ScopedStringRemoval noAbout(IDS_ABOUTBOX);
    ScopedStringRemoval noHistory(IDS_HISTORY_MENU);
    Open(0);
    EXPECT_EQ(m_dlg->GetSystemMenu(FALSE)->GetMenuItemCount(), 2);
}

// Desktops that draw the menu themselves get the tray menu; a choice there acts as one in the
// program's own menu.
TEST_F(TrayIcon, TheExportedMenuIsTheTrayMenuAndItsExitEndsTheProgram) {
    Open(1);
    const auto menu = RecordedTray().Menu(Key());
    // Five commands and two separators; the first separator is at 3, which puts About at 4.
    ASSERT_EQ(menu.size(), 7u);
    EXPECT_EQ(menu[4], (TrayMenuItem{ID_TRAY_ABOUT, "&About Tethrin"}));
    const TrayIconKey key = Key();
    CKeepAliveDlg* dlg = m_dlg;
    m_dlg = nullptr;  // Exit deletes it
    RecordedTray().ChooseFromMenu(key, ID_TRAY_EXIT);
    EXPECT_NE(dlg, nullptr);
    // The choice is carried out through the event loop, so the test waits for the icon to go
    // instead of checking at once.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !RecordedTray().Shown(key); }));
    EXPECT_EQ(RecordedTray().Calls().back().kind, RecordingTrayBackend::Kind::Remove);
}

TEST_F(TrayIcon, ExitRemovesTheIcon) {
    Open(1);
    const TrayIconKey key = Key();
    ASSERT_TRUE(RecordedTray().Shown(key));
    Command(ID_TRAY_EXIT);
    m_dlg = nullptr;
    EXPECT_FALSE(RecordedTray().Shown(key));
    // The removal must be the last call, so nothing touches the icon after it is taken away.
    EXPECT_EQ(RecordedTray().Calls().back().kind, RecordingTrayBackend::Kind::Remove);
}

// With no interval timer to be had, a start from the tray says so and leaves the service
// stopped, with no pass of probes either.
TEST_F(TrayIcon, AStartWithoutTheIntervalTimerSaysSoAndStaysStopped) {
    Open(0);
    MessageBoxRecorder boxes;
    {
        // The failure lasts for this block alone, so the press at the end of the test can have its
        // timer.
        ScopedTimerFailure noIntervalTimer(2);
        Mouse(WM_LBUTTONDOWN);
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, LoadString(IDS_NO_TIMERS));
    // The flag and both timers are checked, so that a start that failed halfway leaves nothing
    // behind.
    EXPECT_EQ(m_dlg->m_bRunning, 0);
    EXPECT_EQ(m_dlg->m_nIntervalTimer, 0u);
    EXPECT_EQ(m_dlg->m_nStartTimer, 0u);
    ExpectLook(kStopped, "after the failed start");
    Mouse(WM_LBUTTONDOWN);
    EXPECT_EQ(m_dlg->m_bRunning, 1) << "the next press starts it";
}

}  // namespace
