// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/app/modal_scenario.h"

#include <sys/stat.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/keepalive_app.h"
#include "app/keepalive_dlg.h"
#include "winapi/app_main.h"
#include "winapi/app_main_testing.h"
#include "winapi/modal_loop.h"
#include "winapi/modal_loop_testing.h"
#include "winapi/tray_shell.h"
#include "winapi/tray_shell_host.h"

namespace {

// Drives the program's start-up in the calling process and says on standard error when a popup or
// modal window opens, when the icon leaves and when the application exits. RunModalScenario sets
// up the environment and the profile, then enters the program's main function with a tray that
// does nothing but report. Once the main window exists, InitInstance queues the scenario's opening
// step, preceded by a poll that calls whenOpen from inside whatever loop that step runs.
bool LoopOpen() {
    return QApplication::activePopupWidget() != nullptr ||
           QApplication::activeModalWidget() != nullptr;
}

// The desktop, saying when the icon leaves and whether a modal loop (or a popup or a modal
// window) was still running then.
class WatchingTray final : public TrayBackend {
public:
    bool Add(TrayIconKey, const TrayLook&) override { return true; }
    void Change(TrayIconKey, const TrayLook&) override {}
    void Remove(TrayIconKey) override {
        std::fputs(InModalLoop() || LoopOpen() ? "icon removed inside a modal loop\n"
                                               : "icon removed after the loops\n",
                   stderr);
    }
    void SetMenu(TrayIconKey, const std::vector<TrayMenuItem>&) override {}
    std::chrono::nanoseconds ChangePeriod() const override { return {}; }
};

// Polls every 5 ms without blocking. Each retry is a timer holding its own copy of `then`, so it
// also fires inside a nested loop; if nothing opens, it re-arms for as long as events are
// processed.
void WhenOpen(const std::function<void()>& then) {
    if (!LoopOpen()) {
        QTimer::singleShot(5, [then] { WhenOpen(then); });
        return;
    }
    std::fputs("open\n", stderr);
    then();
}

class ScenarioApp : public CKeepAliveApp {
public:
    explicit ScenarioApp(const ModalScenario& scenario) : m_scenario(scenario) {}
    BOOL InitInstance() override {
        if (!CKeepAliveApp::InitInstance()) {
            return FALSE;
        }
        const HWND mainWindow = m_pKeepAliveDlg->GetSafeHwnd();
        // The zero timer lets InitInstance return first, so the scenario's loop opens from within
        // the running event loop and not during start-up.
        QTimer::singleShot(0, [this, mainWindow] {
            // Watched first: opening may itself run the loop, as a message box does.
            WhenOpen(m_scenario.whenOpen);
            m_scenario.open(mainWindow);
        });
        return TRUE;
    }
    int ExitInstance() override {
        std::fputs("ExitInstance\n", stderr);
        return CKeepAliveApp::ExitInstance();
    }

private:
    // Only a reference: the scenario must outlive the application object.
    const ModalScenario& m_scenario;
};

}  // namespace

void RunModalScenario(const ModalScenario& scenario) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // XDG_CONFIG_HOME must be set by the caller, since a std::string cannot be built from a null
    // pointer.
    const std::string runtime = std::string(std::getenv("XDG_CONFIG_HOME")) + "/runtime";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    int code;
    {
        // The inner scope destroys the application before std::exit, which does not unwind local
        // objects.
        ScenarioApp app(scenario);
        scenario.profile(app);
        char name[] = "tethrin";
        char option[] = "-platform";
        std::string platform = scenario.platform != nullptr ? scenario.platform : "";
        std::vector<char*> argv{name};
        if (scenario.platform != nullptr) {
            argv.push_back(option);
            argv.push_back(platform.data());
        }
        // The closing null is not counted: with a platform, argv has four entries and the count
        // passed is 3.
        argv.push_back(nullptr);
        code = AfxWinMainWithTray(static_cast<int>(argv.size() - 1), argv.data(),
                                  [] { return std::make_unique<WatchingTray>(); });
    }
    std::fflush(stderr);
    std::exit(code);
}
