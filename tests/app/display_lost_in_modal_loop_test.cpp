// SPDX-License-Identifier: GPL-3.0-or-later
// The display lost while a handler of the main window runs a modal loop (the tray menu, the About
// box, the Options sheet, a message box): the real program's start-up in a child process each, on
// Qt's minimal platform, with the loss said as Qt says it, on the main thread (X) or on Qt's event
// thread (Wayland). Qt ends the process as soon as its message returns, so the exit sequence
// cannot wait for the loops: it runs inside them, and the program ends with status 1. What the
// minimal platform says at start-up comes before.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "app/tray_icon.h"
#include "probes/probe_messages.h"
#include "res/resource.h"
#include "services/tag_services.h"
#include "settings/profile_keys.h"
#include "tests/app/modal_scenario.h"
#include "winapi/message_box.h"
#include "winapi/post_message.h"
#include "winapi/win_app.h"

namespace {

using testing::EndsWith;

enum class SaidOn { MainThread, EventThread };

// Says the loss as Qt does; Qt then ends the process itself, with a status the test does not
// expect.
void LoseDisplay(SaidOn thread) {
    if (thread == SaidOn::MainThread) {
        qWarning("The X11 connection broke (error 1). Did the X11 server die?");
        std::exit(98);
    }
    std::thread([] {
        qWarning("The Wayland connection broke. Did the Wayland compositor die?");
        std::_Exit(99);
    }).detach();
}

// The program in this (child) process, running all six probes against a host that refuses them,
// on the minimal platform, which shows modal boxes that offscreen only writes out.
[[noreturn]] void RunProgram(std::function<void(HWND)> open, SaidOn thread) {
    const ModalScenario scenario{
        std::move(open), [thread] { LoseDisplay(thread); },
        [](CWinApp& app) {
            app.WriteProfileString(kSectionProperties, kKeyDefaultHost, "127.0.0.1");
            app.WriteProfileInt(kSectionProperties, kKeyInterval, 0);
            app.WriteProfileInt(kSectionProperties, kKeyAutomatic, 1);
            for (const TagServiceInfo& service : kTagServices) {
                app.WriteProfileInt(kSectionAdvanced, service.profileKey, 1);
            }
        },
        "minimal"};
    RunModalScenario(scenario);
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
                                 "icon removed inside a modal loop\nExitInstance\n"))
                << c.loop
                << (thread == SaidOn::MainThread ? ", on the main thread" : ", on another thread");
        }
    }
}

}  // namespace
