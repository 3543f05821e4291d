// SPDX-License-Identifier: GPL-3.0-or-later
// A quit signal (SIGTERM at logout) that arrives while a handler of the main window runs a modal
// loop: the real program's start-up and signals in a child process each, on the offscreen
// platform. It must end with status 0, the icon removed only once the loops have ended.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/tray_icon.h"
#include "probes/probe_messages.h"
#include "res/resource.h"
#include "services/tag_services.h"
#include "settings/profile_keys.h"
#include "tests/app/modal_scenario.h"
#include "winapi/post_message.h"
#include "winapi/win_app.h"

namespace {

using testing::HasSubstr;

// The program in this (child) process, stopped and probing nothing, sent SIGTERM as soon as a
// popup or a modal window is open; exits with its status.
[[noreturn]] void RunProgram(std::function<void(HWND)> open) {
    const ModalScenario scenario{std::move(open), [] { std::raise(SIGTERM); },
                                 [](CWinApp& app) {
                                     app.WriteProfileInt(kSectionProperties, kKeyAutomatic, 0);
                                     for (const TagServiceInfo& service : kTagServices) {
                                         app.WriteProfileInt(kSectionAdvanced, service.profileKey,
                                                             0);
                                     }
                                 }};
    RunModalScenario(scenario);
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
