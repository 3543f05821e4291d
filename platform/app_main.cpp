#include "platform/app_main.h"

#include <QApplication>
#include <QMetaObject>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/help_viewer.h"
#include "platform/win_app.h"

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

}  // namespace

int AfxWinMain(int argc, char** argv) {
    if (!HasDisplay() && !NamedOnCommandLine(argc, argv)) {
        // The probes keep the line alive with no window at all.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::fputs(
            "tethrin: no display found; running without a window on Qt's offscreen platform\n",
            stderr);
    }
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    BrowserHelpViewer helpViewer;
    HelpViewer* previousViewer = SetHelpViewer(&helpViewer);
    CWinApp* app = AfxGetApp();
    int exitCode = 0;
    if (app->InitInstance()) {
        exitCode = QApplication::exec();
    }
    app->ExitInstance();
    SetHelpViewer(previousViewer);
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
