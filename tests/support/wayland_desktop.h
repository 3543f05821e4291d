// SPDX-License-Identifier: GPL-3.0-or-later
// A headless Wayland desktop for tests: weston with no screen and no input, on a socket of its
// own in the session's runtime folder, logging every protocol request its clients make, so that
// a test can see from the compositor's side what a program asked of it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/program_harness.h"

class WaylandDesktop {
public:
    // Starts the compositor with its socket in `runtimeDir` and its logs in `workDir`. Throws
    // std::runtime_error with the reason when it does not take connections within a few seconds.
    WaylandDesktop(const std::string& workDir, const std::string& runtimeDir);
    ~WaylandDesktop();
    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    // The WAYLAND_DISPLAY entry for a program's environment (whose XDG_RUNTIME_DIR is
    // `runtimeDir`).
    std::string DisplayVariable() const { return "WAYLAND_DISPLAY=" + m_socketName; }
    // All a program needs in its environment here: the display and, in an AddressSanitizer
    // build, the leak checker told of what Qt's Wayland client and Mesa never free.
    std::vector<std::string> ProgramEnvironment() const;
    const ProgramProcess& Compositor() const { return *m_compositor; }

    // True once a client has made the request, written as the compositor logs it:
    // "xdg_toplevel", "set_title", "\"Tethrin\"" for xdg_toplevel@N.set_title("Tethrin").
    // With `times`, true once they have made it that often.
    bool WaitForRequest(const std::string& interface, const std::string& request,
                        const std::string& arguments, std::chrono::milliseconds limit,
                        std::size_t times = 1) const;
    // How many times clients have made the request so far, written as for WaitForRequest.
    std::size_t RequestCount(const std::string& interface, const std::string& request,
                             const std::string& arguments) const;
    // How many times with any arguments: "xdg_surface", "get_toplevel" counts the windows made.
    std::size_t RequestCount(const std::string& interface, const std::string& request) const;
    // Every protocol message logged so far.
    std::string ProtocolLog() const;

private:
    // Requests of the interface whose logged call starts with `call`: ".set_title(".
    std::size_t CallCount(const std::string& interface, const std::string& call) const;

    std::string m_socketName;
    std::string m_logPath;
    std::string m_leakSuppressions;
    std::unique_ptr<ProgramProcess> m_compositor;
};

// The Qt platform plugins the process has loaded now ("libqwayland-generic.so", "libqxcb.so"),
// read from its memory map.
std::vector<std::string> QtPlatformPluginsOf(pid_t pid);
