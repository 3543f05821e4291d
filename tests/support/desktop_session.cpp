// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/desktop_session.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

// Builds one session in the order its parts depend on: the folder, the display server, the bus,
// then the watcher, which takes the bus's address. Just one of m_x and m_wayland is ever set, and
// the accessors and Environment rely on that to tell the session's display. Launch hands a program
// the addresses Environment gathers from these parts, followed by the caller's own entries.
DesktopSession::DesktopSession(Tray tray, Display display, XDesktop::WindowManager windowManager,
                               QSize screen) {
    // Checked before anything is created, so this throw leaves nothing to remove.
    if (tray == Tray::XEmbed && display == Display::Wayland) {
        throw std::logic_error("an XEmbed tray needs an X display");
    }
    // An array, not a pointer to a literal: mkdtemp writes the chosen name over the X's.
    char pattern[] = "/tmp/tethrin-desktop-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("cannot make the session's folder");
    }
    m_folder = pattern;
    // Programs keep their instance lock and socket here; Qt wants it private.
    m_runtimeDir = m_folder + "/runtime";
    mkdir(m_runtimeDir.c_str(), 0700);
    if (display == Display::Wayland) {
        m_wayland = std::make_unique<WaylandDesktop>(m_folder, m_runtimeDir);
    } else {
        m_x = std::make_unique<XDesktop>(
            m_folder,
            tray == Tray::XEmbed ? XDesktop::TrayHost::XEmbed : XDesktop::TrayHost::Absent,
            windowManager, screen);
    }
    m_bus = std::make_unique<SessionBus>(m_folder);
    // The XEmbed host was already asked of XDesktop above, and Absent needs nothing started.
    if (tray == Tray::StatusNotifier) {
        m_watcher = std::make_unique<StatusNotifierWatcher>(m_bus->Address());
    }
}

DesktopSession::~DesktopSession() {
    // The reverse of the order of construction. The folder goes last, because the display server
    // and the bus were both given it.
    m_watcher.reset();
    m_bus.reset();
    m_x.reset();
    m_wayland.reset();
    // With an error code, a folder that cannot be removed does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

XDesktop& DesktopSession::X() {
    if (!m_x) {
        throw std::logic_error("no X server in a Wayland session");
    }
    return *m_x;
}

WaylandDesktop& DesktopSession::Wayland() {
    if (!m_wayland) {
        throw std::logic_error("no Wayland compositor in an X session");
    }
    return *m_wayland;
}

std::vector<std::string> DesktopSession::Environment() const {
    std::vector<std::string> environment = {m_bus->AddressVariable(),
                                            "XDG_RUNTIME_DIR=" + m_runtimeDir};
    if (m_x) {
        environment.push_back(m_x->DisplayVariable());
    } else {
        const std::vector<std::string> wayland = m_wayland->ProgramEnvironment();
        environment.insert(environment.end(), wayland.begin(), wayland.end());
    }
    return environment;
}

std::unique_ptr<ProgramProcess> DesktopSession::Launch(
    const std::string& program, const std::string& configHome, std::vector<std::string> arguments,
    const std::vector<std::string>& environment) const {
    std::vector<std::string> entries = Environment();
    entries.insert(entries.end(), environment.begin(), environment.end());
    return std::make_unique<ProgramProcess>(
        program, configHome, ProgramOptions{std::move(arguments), std::move(entries), ""});
}
