#include "platform/app_main.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/help_viewer.h"
#include "platform/quit_signals.h"
#include "platform/win_app.h"
#include "platform/win_thread.h"

namespace {

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// A platform or a display the user names is Qt's to use, with no fallback of ours.
bool NamedOnCommandLine(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view option = argv[i];
        if (option.starts_with("--")) {
            option.remove_prefix(1);
        }
        if (option == "-platform" || option == "-display") {
            return true;
        }
    }
    return false;
}

// Creates the QApplication, runs InitInstance and the loop, and ends with ExitInstance.
int RunApplication(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    InstallQuitSignals([] { AfxPostQuitMessage(0); });
    BrowserHelpViewer helpViewer;
    HelpViewer* previousViewer = SetHelpViewer(&helpViewer);
    CWinApp* app = AfxGetApp();
    int exitCode = 0;
    if (app->InitInstance()) {
        exitCode = QApplication::exec();
    }
    app->ExitInstance();
    SetHelpViewer(previousViewer);
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // Qt's Wayland client can wait for good in its display's teardown, for a read its event
        // thread never finishes. Everything the program owns is closed by now: end here.
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    return exitCode;
}

}  // namespace

int AfxWinMain(int argc, char** argv) {
    CatchQuitSignals();
    if (!HasDisplay() && !NamedOnCommandLine(argc, argv)) {
        // The probes keep the line alive with no window at all.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::fputs(
            "tethrin: no display found; running without a window on Qt's offscreen platform\n",
            stderr);
    }
    const int exitCode = RunApplication(argc, argv);
    if (AnyThreadEndedByForce()) {
        // A thread that would not end may still be running in anything static destruction frees.
        std::fflush(nullptr);
        std::_Exit(exitCode);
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
