// SPDX-License-Identifier: GPL-3.0-or-later
// A quit signal (SIGTERM at logout) that arrives while a handler of the main window runs a modal
// loop: the real program's start-up and signals in a child process each, on the offscreen
// platform. It must end with status 0, the icon removed only once the loops have ended.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/keepalive_app.h"
#include "app/keepalive_dlg.h"
#include "app/tray_icon.h"
#include "probes/probe_messages.h"
#include "res/resource.h"
#include "services/tag_services.h"
#include "settings/profile_keys.h"
#include "winapi/app_main.h"
#include "winapi/modal_loop.h"
#include "winapi/post_message.h"
#include "winapi/tray_shell.h"
#include "winapi/tray_shell_testing.h"
#include "winapi/win_app.h"

namespace {

using testing::HasSubstr;

// The desktop, saying on standard error when the icon leaves and whether a modal loop (or a
// popup or a modal window) was still running then.
class WatchingTray final : public TrayBackend {
public:
    bool Add(TrayIconKey, const TrayLook&) override { return true; }
    void Change(TrayIconKey, const TrayLook&) override {}
    void Remove(TrayIconKey) override {
        const bool open = InModalLoop() || QApplication::activePopupWidget() != nullptr ||
                          QApplication::activeModalWidget() != nullptr;
        std::fputs(open ? "icon removed inside a modal loop\n" : "icon removed after the loops\n",
                   stderr);
    }
    void SetMenu(TrayIconKey, const std::vector<TrayMenuItem>&) override {}
    std::chrono::nanoseconds ChangePeriod() const override { return {}; }
};

// Sends SIGTERM to this process as soon as a popup or a modal window is open.
void TerminateOnceOpen() {
    if (QApplication::activePopupWidget() == nullptr &&
        QApplication::activeModalWidget() == nullptr) {
        QTimer::singleShot(5, TerminateOnceOpen);
        return;
    }
    std::fputs("open\n", stderr);
    std::raise(SIGTERM);
}

class ScenarioApp : public CKeepAliveApp {
public:
    explicit ScenarioApp(std::function<void(HWND)> open) : m_open(std::move(open)) {}
    BOOL InitInstance() override {
        if (!CKeepAliveApp::InitInstance()) {
            return FALSE;
        }
        const HWND mainWindow = m_pKeepAliveDlg->GetSafeHwnd();
        QTimer::singleShot(0, [this, mainWindow] {
            m_open(mainWindow);
            TerminateOnceOpen();
        });
        return TRUE;
    }

private:
    std::function<void(HWND)> m_open;
};

// The program in this (child) process, stopped and probing nothing; exits with its status.
[[noreturn]] void RunProgram(std::function<void(HWND)> open) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const std::string runtime = std::string(std::getenv("XDG_CONFIG_HOME")) + "/runtime";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    WatchingTray tray;
    SetTrayBackend(&tray);
    int code;
    {
        ScenarioApp app(std::move(open));
        app.WriteProfileInt(kSectionProperties, kKeyAutomatic, 0);
        for (const TagServiceInfo& service : kTagServices) {
            app.WriteProfileInt(kSectionAdvanced, service.profileKey, 0);
        }
        char name[] = "tethrin";
        char* argv[] = {name, nullptr};
        code = AfxWinMain(1, argv);
    }
    SetTrayBackend(nullptr);
    std::fflush(stderr);
    std::exit(code);
}

class QuitSignalInModalLoop : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(QuitSignalInModalLoop, EndsTheProgramCleanlyFromEachModalLoop) {
    const struct {
        const char* loop;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {"tray menu", WM_TRAYICON, TRAY_ICON_ID, WM_RBUTTONDOWN},
        {"About box from the tray menu", WM_COMMAND, ID_TRAY_ABOUT, 0},
        {"About box from the system menu", WM_SYSCOMMAND, IDM_ABOUTBOX, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(RunProgram([c](HWND mainWindow) {
                        PostMessage(mainWindow, c.message, c.wParam, c.lParam);
                    }),
                    testing::ExitedWithCode(0), HasSubstr("open\nicon removed after the loops\n"))
            << c.loop;
    }
}

}  // namespace
