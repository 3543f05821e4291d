// SPDX-License-Identifier: GPL-3.0-or-later
// Test main for the widget tests: the offscreen platform, one application object on an isolated
// profile folder, message boxes recorded instead of shown, and any Qt warning a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "tests/support/program_harness.h"
#include "tests/support/qt_messages.h"
#include "tests/support/recording_tray.h"
#include "tests/support/test_environment.h"
#include "winapi/message_box.h"
#include "winapi/message_box_testing.h"
#include "winapi/tray_shell.h"
#include "winapi/tray_shell_host.h"
#include "winapi/win_app.h"

namespace {

RecordingTrayBackend* recordedTray = nullptr;

}  // namespace

RecordingTrayBackend& RecordedTray() {
    return *recordedTray;
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // With a loopback of its own, no late connection from another test process can reach this
    // one's servers on a port that process just gave up. Creating one needs root, as on CI.
    if (std::string why; geteuid() == 0 && !EnterPrivateNetwork(&why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    // A test may give the offscreen platform options of its own (a screen of a given size).
    if (const char* platform = std::getenv("QT_QPA_PLATFORM");
        platform == nullptr || std::string_view(platform).substr(0, 9) != "offscreen") {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    const std::string configHome = IsolateConfigHome();
    // Qt wants a private runtime folder, and warns without one.
    const std::string runtimeDir = configHome + "/runtime";
    mkdir(runtimeDir.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    qInstallMessageHandler(FailOnQtMessage);
    int rc;
    {
        QApplication application(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        CWinApp app;
        MessageBoxRecorder messageBoxes;
        RecordingTrayBackend tray;
        recordedTray = &tray;
        const std::unique_ptr<TrayClock> clock = MakeSteadyTrayClock();
        {
            const TrayShellHost shell(tray, *clock);
            rc = RUN_ALL_TESTS();
        }
        // Windows that ended themselves inside a handler leave their message target to this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    RemoveConfigHome(configHome);
    return rc;
}
