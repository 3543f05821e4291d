// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/app_main.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <cstdio>
#include <cstdlib>

#include "system/display_connection.h"
#include "system/qt_options.h"
#include "system/quit_signals.h"
#include "system/translations.h"
#include "winapi/app_main_testing.h"
#include "winapi/help_viewer.h"
#include "winapi/resource_text.h"
#include "winapi/tray_shell_host.h"
#include "winapi/win_app.h"
#include "winapi/win_thread.h"

namespace {

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Ends the process with what it wrote flushed, skipping every destructor still to run.
[[noreturn]] void EndNow(int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

// Creates the QApplication and the tray the icons are shown in, runs InitInstance and the loop,
// and ends with ExitInstance.
int RunApplication(int argc, char** argv, const TrayBackendMaker& makeTray) {
    QApplication application(argc, argv);
    InstallTranslations();
    DisplayOpened();
    QApplication::setQuitOnLastWindowClosed(false);
    InstallQuitSignals([] { AfxPostQuitMessage(0); });
    CWinApp* app = AfxGetApp();
    InstallDisplayLost([app] { app->ExitInstance(); });
    BrowserHelpViewer helpViewer;
    HelpViewer* previousViewer = SetHelpViewer(&helpViewer);
    const std::unique_ptr<TrayClock> trayClock = MakeSteadyTrayClock();
    const std::unique_ptr<TrayBackend> tray = makeTray();
    const TrayShellHost trayShell(*tray, *trayClock);
    int exitCode = 0;
    if (app->InitInstance()) {
        exitCode = QApplication::exec();
    }
    // From here a lost display only ends the process: ExitInstance runs below, once.
    InstallDisplayLost({});
    app->ExitInstance();
    SetHelpViewer(previousViewer);
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // Qt's Wayland client can wait for good in its display's teardown, for a read its event
        // thread never finishes. Everything the program owns is closed by now: end here.
        EndNow(exitCode);
    }
    return exitCode;
}

}  // namespace

int AfxWinMain(int argc, char** argv) {
    return AfxWinMainWithTray(argc, argv, MakeDesktopTrayBackend);
}

int AfxWinMainWithTray(int argc, char** argv, const TrayBackendMaker& makeTray) {
    CatchQuitSignals();
    WatchDisplayConnection("tethrin");
    // A platform or a display the user names, on the command line or in the environment, is
    // Qt's to use, with no fallback of ours: one Qt lacks ends the program with its line.
    if (!HasDisplay() && !NamesPlatformOrDisplay(argc, argv) && !EnvironmentNamesPlatform()) {
        // The probes keep the line alive with no window at all.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::fprintf(stderr, "%s\n",
                     TranslateText("Startup",
                                   "tethrin: no display found; running without a "
                                   "window on Qt's offscreen platform")
                         .c_str());
    }
    const int exitCode = RunApplication(argc, argv, makeTray);
    if (AnyThreadEndedByForce()) {
        // A thread that would not end may still be running in anything static destruction frees.
        EndNow(exitCode);
    }
    return exitCode;
}

void AfxPostQuitMessage(int exitCode) {
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [exitCode] { QCoreApplication::exit(exitCode); },
        Qt::QueuedConnection);
}
