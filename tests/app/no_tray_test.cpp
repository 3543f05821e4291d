// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on a desktop with no notification area, through the recording desktop: the
// status window stands in for the icon, is minimised rather than hidden, and its context menu
// carries the tray menu's commands until a tray appears; a tray that goes brings it back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QWidget>
#include <cstdio>
#include <string>
#include <vector>

#include "app/keepalive_dlg.h"
#include "app/tray_icon.h"
#include "res/resource.h"
#include "services/tag_services.h"
#include "settings/profile_keys.h"
#include "tests/probes/probe_harness.h"
#include "tests/support/file_text.h"
#include "tests/support/process_events.h"
#include "tests/support/recording_tray.h"
#include "tests/support/settings_file.h"
#include "winapi/menu.h"
#include "winapi/menu_testing.h"
#include "winapi/win_app.h"

namespace {

using namespace std::chrono_literals;

// What the process writes on standard error while one lives.
class StandardErrorCapture {
public:
    StandardErrorCapture() : m_path(testing::TempDir() + "no_tray_stderr") {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        const int file = open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDERR_FILENO);
        close(file);
    }
    ~StandardErrorCapture() { Restore(); }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    std::string Text() {
        std::fflush(stderr);
        return ReadWholeFile(m_path);
    }

private:
    void Restore() {
        if (m_saved >= 0) {
            std::fflush(stderr);
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
            m_saved = -1;
        }
    }

    std::string m_path;
    int m_saved = -1;
};

std::vector<UINT> Ids(const CMenu& menu) {
    std::vector<UINT> ids;
    for (const CMenu::Item& item : menu.Items()) {
        ids.push_back(item.id);
    }
    return ids;
}

// The standard entries, About and History, and the tray menu's other commands in its order.
const std::vector<UINT> kWithoutTray = {
    SC_MOVE,         SC_CLOSE,     0, IDM_ABOUTBOX, IDM_HISTORY, 0, ID_TRAY_STATUS,
    ID_TRAY_OPTIONS, ID_TRAY_HELP, 0, ID_TRAY_EXIT};
const std::vector<UINT> kWithTray = {SC_MOVE, SC_CLOSE, 0, IDM_ABOUTBOX, IDM_HISTORY};

class NoTray : public testing::Test {
protected:
    void SetUp() override {
        RemoveSettingsFile(AfxGetApp()->ProfilePath());
        RecordedTray().Clear();
        RecordedTray().SetChangePeriod(0ns);
        for (const TagServiceInfo& service : kTagServices) {
            AfxGetApp()->WriteProfileInt(kSectionAdvanced, service.profileKey, 0);
        }
        AfxGetApp()->WriteProfileInt(kSectionProperties, kKeyAutomatic, 0);
    }

    void TearDown() override {
        if (m_dlg != nullptr) {
            m_dlg->OnExit();
        }
        RecordedTray().SetAvailable(true);
    }

    // Starts the program on a desktop with or without a tray; what it said on standard error.
    std::string Open(bool trayAvailable) {
        RecordedTray().SetAvailable(trayAvailable);
        StandardErrorCapture capture;
        m_dlg = new CKeepAliveDlg(nullptr);
        QCoreApplication::sendPostedEvents();
        return capture.Text();
    }

    TrayIconKey Key() const { return {m_dlg->GetSafeHwnd(), TRAY_ICON_ID}; }
    QWidget* Window() const { return m_dlg->GetWidget(); }

    // The window's close box, as the window manager presses it.
    void PressCloseBox() {
        Window()->close();
        QCoreApplication::sendPostedEvents();
    }

    // Opens the window's context menu and picks `id` from it.
    void ChooseFromContextMenu(UINT id) {
        PopupMenuRecorder menus;
        menus.Choose(id);
        emit Window()->customContextMenuRequested(QPoint(10, 10));
        ASSERT_EQ(menus.Menus().size(), 1u);
        EXPECT_EQ(menus.Menus()[0].ids, Ids(*m_dlg->GetSystemMenu(FALSE)));
        QCoreApplication::sendPostedEvents();
    }

    SocketsStarted m_sockets;
    CKeepAliveDlg* m_dlg = nullptr;
};

TEST_F(NoTray, AStartWithoutATraySaysSoOnceAndShowsTheStatusWindow) {
    const std::string said = Open(false);
    EXPECT_EQ(said,
              "tethrin: the desktop has no notification area; the status window stays open "
              "instead\n");
    EXPECT_TRUE(m_dlg->IsWindowVisible());
    EXPECT_FALSE(Window()->isMinimized());
    EXPECT_EQ(Ids(*m_dlg->GetSystemMenu(FALSE)), kWithoutTray);
    // The icon is still asked for: it shows as soon as a tray appears.
    ASSERT_EQ(RecordedTray().Calls().size(), 1u);
    EXPECT_EQ(RecordedTray().Calls()[0].kind, RecordingTrayBackend::Kind::Add);
}

TEST_F(NoTray, AStartWithATrayKeepsTheWindowHiddenAndSaysNothing) {
    EXPECT_EQ(Open(true), "");
    EXPECT_FALSE(m_dlg->IsWindowVisible());
    EXPECT_EQ(Ids(*m_dlg->GetSystemMenu(FALSE)), kWithTray);
}

// Enter and Escape end the window as its close box does: without a tray each minimises it.
TEST_F(NoTray, WithoutATrayCloseBoxEnterAndEscapeMinimiseInsteadOfHiding) {
    Open(false);
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"close box", [this] { PressCloseBox(); }},
        {"Enter", [this] { m_dlg->SendMessage(WM_COMMAND, IDOK); }},
        {"Escape", [this] { m_dlg->SendMessage(WM_COMMAND, IDCANCEL); }},
        {"system menu's Close", [this] { ChooseFromContextMenu(SC_CLOSE); }},
    };
    for (const auto& c : cases) {
        m_dlg->ShowWindow(SW_SHOWNORMAL);
        ASSERT_FALSE(Window()->isMinimized()) << c.name;
        c.act();
        ASSERT_TRUE(ProcessEventsUntil([this] { return Window()->isMinimized(); })) << c.name;
        EXPECT_TRUE(m_dlg->IsWindowVisible()) << c.name;
    }
}

TEST_F(NoTray, TheContextMenusTrayCommandsReachTheirHandlers) {
    Open(false);
    m_dlg->ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(ProcessEventsUntil([this] { return Window()->isMinimized(); }));
    ChooseFromContextMenu(ID_TRAY_STATUS);
    EXPECT_TRUE(ProcessEventsUntil([this] { return !Window()->isMinimized(); }));
    EXPECT_TRUE(m_dlg->IsWindowVisible());

    const TrayIconKey key = Key();
    CKeepAliveDlg* dlg = m_dlg;
    ChooseFromContextMenu(ID_TRAY_EXIT);
    m_dlg = nullptr;  // Exit deleted it
    EXPECT_NE(dlg, nullptr);
    ASSERT_FALSE(RecordedTray().Calls().empty());
    EXPECT_EQ(RecordedTray().Calls().back().kind, RecordingTrayBackend::Kind::Remove);
    EXPECT_FALSE(RecordedTray().Shown(key));
}

// A tray that appears later gets the icon in its latest look, and from then on the window
// behaves as it does with a tray from the start.
TEST_F(NoTray, ATrayThatAppearsGetsTheIconAndTheCloseBoxHidesAgain) {
    Open(false);
    m_dlg->StartService();  // a look newer than the one first added
    RecordedTray().Clear();
    RecordedTray().ChangeHost(true);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(RecordedTray().Calls().size(), 1u);
    EXPECT_EQ(RecordedTray().Calls()[0].kind, RecordingTrayBackend::Kind::Add);
    EXPECT_EQ(RecordedTray().Calls()[0].look.icon, LoadIcon(IDI_RUNNING));
    EXPECT_EQ(Ids(*m_dlg->GetSystemMenu(FALSE)), kWithTray);
    EXPECT_TRUE(m_dlg->IsWindowVisible()) << "the window stays where the user has it";

    PressCloseBox();
    ASSERT_TRUE(ProcessEventsUntil([this] { return !m_dlg->IsWindowVisible(); }));
    // A system command that was a tray command is no longer one.
    m_dlg->OnSysCommand(ID_TRAY_STATUS, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(m_dlg->IsWindowVisible());
}

TEST_F(NoTray, ATrayThatGoesBringsBackTheWindowWithTheCommandsButNoNewLine) {
    Open(true);
    ASSERT_FALSE(m_dlg->IsWindowVisible());
    StandardErrorCapture capture;
    RecordedTray().ChangeHost(false);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(m_dlg->IsWindowVisible());
    EXPECT_EQ(Ids(*m_dlg->GetSystemMenu(FALSE)), kWithoutTray);
    EXPECT_EQ(capture.Text(), "");
    PressCloseBox();
    EXPECT_TRUE(ProcessEventsUntil([this] { return Window()->isMinimized(); }));
}

}  // namespace
