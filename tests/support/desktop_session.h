// SPDX-License-Identifier: GPL-3.0-or-later
// One desktop session for a test: a folder of its own, an X server or a Wayland compositor, a
// tray host of either kind, a private session bus, and programs started into that session. This is
// what the desktop tests and the tray benchmarks build on:
//
//     DesktopSession desktop({DesktopSession::Tray::XEmbed});
//     auto program = desktop.Launch(path, configHome);
//     std::optional<XWindow> icon = desktop.X().WaitForTrayIcon(program->Pid(), 10s);
//     desktop.X().Click(icon->frame.center(), 1);
//
// Needs the test's own network namespace (EnterPrivateNetwork) and, for the watcher, a
// QCoreApplication.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/program_harness.h"
#include "tests/support/session_bus.h"
#include "tests/support/status_notifier_watcher.h"
#include "tests/support/wayland_desktop.h"
#include "tests/support/x_desktop.h"

class DesktopSession {
public:
    // XEmbed: trayer on the X server. StatusNotifier: no X tray; a watcher on the session bus,
    // as KDE Plasma and GNOME with the AppIndicator extension have. Absent: the bus alone, as on
    // plain GNOME or a bare Wayland compositor.
    enum class Tray { XEmbed, StatusNotifier, Absent };
    // X: Xvfb, and DISPLAY for the programs. Wayland: weston, WAYLAND_DISPLAY and no DISPLAY;
    // XEmbed needs X.
    enum class Display { X, Wayland };

    // Throws std::runtime_error when a part cannot start; the reason names the part.
    explicit DesktopSession(Tray tray, Display display = Display::X,
                            XDesktop::WindowManager windowManager = XDesktop::WindowManager::None,
                            QSize screen = QSize(800, 600));
    ~DesktopSession();  // ends what it started and removes its folder
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    const std::string& Folder() const { return m_folder; }
    // Each throws std::logic_error on a session of the other display.
    XDesktop& X();
    WaylandDesktop& Wayland();
    const SessionBus& Bus() const { return *m_bus; }
    // Null unless the tray is StatusNotifier.
    StatusNotifierWatcher* Watcher() { return m_watcher.get(); }

    // What a program started into this session finds in its environment.
    std::vector<std::string> Environment() const;
    // Starts a program into the session; its profile folder and logs are `configHome`. The
    // `environment` entries (NAME=value) come on top of the session's.
    std::unique_ptr<ProgramProcess> Launch(const std::string& program,
                                           const std::string& configHome,
                                           std::vector<std::string> arguments = {},
                                           const std::vector<std::string>& environment = {}) const;

private:
    std::string m_folder;
    std::string m_runtimeDir;
    std::unique_ptr<XDesktop> m_x;
    std::unique_ptr<WaylandDesktop> m_wayland;
    std::unique_ptr<SessionBus> m_bus;
    std::unique_ptr<StatusNotifierWatcher> m_watcher;
};
