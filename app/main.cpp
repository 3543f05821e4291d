// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry: the translations, the command line's own actions, one copy per session,
// and then the application on the event loop.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "app/keepalive_app.h"
#include "app/single_instance.h"
#include "system/translations.h"
#include "system/user_paths.h"
#include "winapi/app_main.h"
#include "winapi/resource_text.h"
#include "winapi/win_thread.h"

CKeepAliveApp theApp;

int main(int argc, char** argv) {
    // The user's language from the first message on, the command line's included.
    LoadTranslations(ExecutablePath());
    SetTextTranslator(&TranslatedText);
    const CommandLine commandLine = ParseCommandLine(argc, argv);
    if (commandLine.action != CommandLine::Action::Start) {
        const int status = RunCommandLine(commandLine, stdout, stderr);
        if (AnyThreadEndedByForce()) {
            // A check's conversation that had to be ended may still run in what static
            // destruction would free: end here, with what was written flushed.
            std::fflush(nullptr);
            std::_Exit(status);
        }
        return status;
    }
    const InstanceLock instance(kInstanceName);
    switch (instance.GetState()) {
        case InstanceLock::State::Running:
            return ShowRunningCopy(instance, stderr);
        case InstanceLock::State::Absent:  // only where a lock is looked at, not held
        case InstanceLock::State::Unavailable:
            std::fprintf(stderr, "%s\n",
                         FormatText(TranslateText("Startup",
                                                  "tethrin: cannot make sure that only "
                                                  "one copy runs (%1)"),
                                    {instance.Problem()})
                             .c_str());
            break;
        case InstanceLock::State::First:
            if (!instance.Problem().empty()) {
                std::fprintf(stderr, "%s\n",
                             FormatText(TranslateText("Startup",
                                                      "tethrin: later starts cannot "
                                                      "reach this one (%1)"),
                                        {instance.Problem()})
                                 .c_str());
            }
            theApp.m_nInstanceSocket = instance.ListeningSocket();
            break;
    }
    // The names the desktop knows the program by, before the layer makes the QApplication: the
    // StatusNotifierItem's title and the X window class read the application's name, the
    // Wayland app id the desktop file's. The display name is left alone: once set, Qt appends it
    // to every other window's title ("Options — Tethrin"); unset, it is the name.
    QGuiApplication::setApplicationName(QStringLiteral("Tethrin"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tethrin"));
    return AfxWinMain(argc, argv);
}
