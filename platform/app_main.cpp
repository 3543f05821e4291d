#include "platform/app_main.h"

#include <QApplication>
#include <QMetaObject>
#include <cstdio>
#include <cstdlib>

#include "platform/help_viewer.h"
#include "platform/win_app.h"

namespace {

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

int AfxWinMain(int argc, char** argv) {
    if (!HasDisplay()) {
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
