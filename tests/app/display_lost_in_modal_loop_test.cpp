// SPDX-License-Identifier: GPL-3.0-or-later
// The display lost while a handler of the main window runs a modal loop (the tray menu, the About
// box, the Options sheet, a message box): the real program's start-up in a child process each, on
// Qt's minimal platform, with the loss said as Qt says it, on the main thread (X) or on Qt's event
// thread (Wayland). Qt ends the process as soon as its message returns, so the exit sequence
// cannot wait for the loops: it runs inside them, and the program ends with status 1. What the
// minimal platform says at start-up comes before.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "app/keepalive_app.h"
#include "app/keepalive_dlg.h"
#include "app/tray_icon.h"
#include "probes/probe_messages.h"
#include "res/resource.h"
#include "services/tag_services.h"
#include "settings/profile_keys.h"
#include "winapi/app_main.h"
#include "winapi/message_box.h"
#include "winapi/modal_loop.h"
#include "winapi/post_message.h"
#include "winapi/tray_shell.h"
#include "winapi/tray_shell_testing.h"
#include "winapi/win_app.h"

namespace {

using testing::EndsWith;

// The desktop, saying on standard error when the icon leaves and whether a modal loop (or a
// popup or a modal window) was still running then.
class WatchingTray final : public TrayBackend {
public:
    bool Add(TrayIconKey, const TrayLook&) override { return true; }
    void Change(TrayIconKey, const TrayLook&) override {}
    void Remove(TrayIconKey) override {
        const bool open = InModalLoop() || QApplication::activePopupWidget() != nullptr ||
                          QApplication::activeModalWidget() != nullptr;
        std::fputs(open ? "icon removed inside the loop\n" : "icon removed after the loops\n",
                   stderr);
    }
    void SetMenu(TrayIconKey, const std::vector<TrayMenuItem>&) override {}
    std::chrono::nanoseconds ChangePeriod() const override { return {}; }
};

enum class SaidOn { MainThread, EventThread };

// Says the loss as Qt does once a popup or a modal window is open; Qt then ends the process
// itself, with a status the test does not expect.
void LoseDisplayOnceOpen(SaidOn thread) {
    if (QApplication::activePopupWidget() == nullptr &&
        QApplication::activeModalWidget() == nullptr) {
        QTimer::singleShot(5, [thread] { LoseDisplayOnceOpen(thread); });
        return;
    }
    std::fputs("open\n", stderr);
    if (thread == SaidOn::MainThread) {
        qWarning("The X11 connection broke (error 1). Did the X11 server die?");
        std::exit(98);
    }
    std::thread([] {
        qWarning("The Wayland connection broke. Did the Wayland compositor die?");
        std::_Exit(99);
    }).detach();
}

class ScenarioApp : public CKeepAliveApp {
public:
    ScenarioApp(std::function<void(HWND)> open, SaidOn thread)
        : m_open(std::move(open)), m_thread(thread) {}
    BOOL InitInstance() override {
        if (!CKeepAliveApp::InitInstance()) {
            return FALSE;
        }
        const HWND mainWindow = m_pKeepAliveDlg->GetSafeHwnd();
        QTimer::singleShot(0, [this, mainWindow] {
            LoseDisplayOnceOpen(m_thread);
            m_open(mainWindow);
        });
        return TRUE;
    }
    int ExitInstance() override {
        std::fputs("ExitInstance\n", stderr);
        return CKeepAliveApp::ExitInstance();
    }

private:
    std::function<void(HWND)> m_open;
    SaidOn m_thread;
};

// The program in this (child) process, running all six probes against a host that refuses them;
// exits with its status.
[[noreturn]] void RunProgram(std::function<void(HWND)> open, SaidOn thread) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const std::string runtime = std::string(std::getenv("XDG_CONFIG_HOME")) + "/runtime";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    WatchingTray tray;
    SetTrayBackend(&tray);
    int code;
    {
        ScenarioApp app(std::move(open), thread);
        app.WriteProfileString(kSectionProperties, kKeyDefaultHost, "127.0.0.1");
        app.WriteProfileInt(kSectionProperties, kKeyInterval, 0);
        app.WriteProfileInt(kSectionProperties, kKeyAutomatic, 1);
        for (const TagServiceInfo& service : kTagServices) {
            app.WriteProfileInt(kSectionAdvanced, service.profileKey, 1);
        }
        // The minimal platform shows modal boxes, which offscreen only writes out.
        char name[] = "tethrin";
        char option[] = "-platform";
        char platform[] = "minimal";
        char* argv[] = {name, option, platform, nullptr};
        code = AfxWinMain(3, argv);
    }
    SetTrayBackend(nullptr);
    std::fflush(stderr);
    std::exit(code);
}

class DisplayLostInModalLoop : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(DisplayLostInModalLoop, EndsTheProgramThroughItsExitFromEachModalLoop) {
    const struct {
        const char* loop;
        std::function<void(HWND)> open;
    } cases[] = {
        {"tray menu",
         [](HWND mainWindow) {
             PostMessage(mainWindow, WM_TRAYICON, TRAY_ICON_ID, WM_RBUTTONDOWN);
         }},
        {"About box",
         [](HWND mainWindow) { PostMessage(mainWindow, WM_COMMAND, ID_TRAY_ABOUT, 0); }},
        {"Options sheet",
         [](HWND mainWindow) { PostMessage(mainWindow, WM_COMMAND, ID_TRAY_OPTIONS, 0); }},
        {"message box", [](HWND) { AfxMessageBox(IDS_NO_TIMERS, MB_OK); }},
    };
    for (const auto& c : cases) {
        for (SaidOn thread : {SaidOn::MainThread, SaidOn::EventThread}) {
            EXPECT_EXIT(RunProgram(c.open, thread), testing::ExitedWithCode(1),
                        EndsWith("open\ntethrin: lost the connection to the display; ending\n"
                                 "icon removed inside the loop\nExitInstance\n"))
                << c.loop
                << (thread == SaidOn::MainThread ? ", on the main thread" : ", on another thread");
        }
    }
}

}  // namespace
