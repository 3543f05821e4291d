// Test main for the widget tests: the offscreen platform, one application object on an isolated
// profile folder, message boxes recorded instead of shown, and any Qt warning a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/message_box.h"
#include "platform/tray_shell.h"
#include "platform/win_app.h"
#include "tests/support/qt_messages.h"
#include "tests/support/recording_tray.h"
#include "tests/support/test_environment.h"

namespace {

RecordingTrayBackend* recordedTray = nullptr;

}  // namespace

RecordingTrayBackend& RecordedTray() {
    return *recordedTray;
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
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
        SetTrayBackend(&tray);
        rc = RUN_ALL_TESTS();
        SetTrayBackend(nullptr);
        // Windows that ended themselves inside a handler leave their message target to this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    RemoveConfigHome(configHome);
    return rc;
}
