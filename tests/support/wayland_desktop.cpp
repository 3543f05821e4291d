// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/wayland_desktop.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kPoll = 5ms;
// The log grows with every frame: read it less often.
constexpr auto kLogPoll = 20ms;

// The socket file appears at bind, a moment before the compositor listens: ready is when a
// connection is taken.
bool Accepts(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool connected =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// A logged request: "[proto] client 0x55d0c0a0 rq xdg_toplevel@25.set_title("Tethrin")".
bool IsRequest(const std::string& line, const std::string& interface, const std::string& call) {
    const std::string head = " rq " + interface + "@";
    const std::size_t at = line.find(head);
    if (at == std::string::npos) {
        return false;
    }
    const std::size_t afterId = line.find_first_not_of("0123456789", at + head.size());
    return afterId != std::string::npos && afterId > at + head.size() &&
           line.compare(afterId, call.size(), call) == 0;
}

// Allocations of the Wayland client's set-up that Qt 6.4 keeps to the end of the process: the
// proxies of the compositor's globals and Mesa's EGL state. Named by the functions that make them,
// so that nothing of ours is hidden.
constexpr const char* kLeakSuppressions =
    "leak:QtWaylandClient::QWaylandDisplay::QWaylandDisplay\n"
    "leak:QtWaylandClient::QWaylandDisplay::registry_global\n"
    "leak:QtWaylandClient::QWaylandEglClientBufferIntegration::initialize\n";

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's options as the test was given them, with `more` after them.
std::string OptionsEntry(const char* name, const std::string& more) {
    const char* given = std::getenv(name);
    return std::string(name) + "=" +
           (given != nullptr && *given != '\0' ? std::string(given) + ":" : "") + more;
}
#endif

}  // namespace

WaylandDesktop::WaylandDesktop(const std::string& workDir, const std::string& runtimeDir)
    : m_socketName("wayland-test"),
      m_logPath(workDir + "/weston.log"),
      m_leakSuppressions(workDir + "/wayland-leaks.supp") {
    WriteWholeFile(m_leakSuppressions, kLeakSuppressions);
    // No configuration of the machine's, no idle lock, and the "proto" log scope for the test.
    m_compositor = std::make_unique<ProgramProcess>(
        "/usr/bin/weston", workDir,
        ProgramOptions{{"--backend=headless-backend.so", "--socket=" + m_socketName, "--no-config",
                        "--idle-time=0", "--log=" + m_logPath, "--logger-scopes=log,proto"},
                       {"XDG_RUNTIME_DIR=" + runtimeDir},
                       "weston-"});
    const std::string socketPath = runtimeDir + "/" + m_socketName;
    const auto deadline = Clock::now() + 10s;
    while (!Accepts(socketPath)) {
        if (Clock::now() >= deadline || m_compositor->WaitForExit(0ms)) {
            throw std::runtime_error("weston took no connection on " + socketPath + ":\n" +
                                     m_compositor->StandardError() + ReadWholeFile(m_logPath));
        }
        std::this_thread::sleep_for(kPoll);
    }
}

std::vector<std::string> WaylandDesktop::ProgramEnvironment() const {
    std::vector<std::string> environment = {DisplayVariable()};
#ifdef __SANITIZE_ADDRESS__
    // Qt's Wayland client and Mesa have no frame pointers: the fast unwinder would stop at their
    // edge, before the functions the suppressions name.
    environment.push_back(OptionsEntry("ASAN_OPTIONS", "fast_unwind_on_malloc=0"));
    environment.push_back(
        OptionsEntry("LSAN_OPTIONS", "print_suppressions=0:suppressions=" + m_leakSuppressions));
#endif
    return environment;
}

WaylandDesktop::~WaylandDesktop() {
    // Its own clients (the shell's panel, the on-screen keyboard) end with their connections.
    m_compositor->Signal(SIGTERM);
    m_compositor->WaitForExit(5s);
}

std::string WaylandDesktop::ProtocolLog() const {
    std::istringstream log(ReadWholeFile(m_logPath));
    std::string messages;
    for (std::string line; std::getline(log, line);) {
        if (line.find("[proto]") != std::string::npos) {
            messages += line + '\n';
        }
    }
    return messages;
}

std::size_t WaylandDesktop::RequestCount(const std::string& interface, const std::string& request,
                                         const std::string& arguments) const {
    return CallCount(interface, "." + request + "(" + arguments + ")");
}

std::size_t WaylandDesktop::RequestCount(const std::string& interface,
                                         const std::string& request) const {
    return CallCount(interface, "." + request + "(");
}

std::size_t WaylandDesktop::CallCount(const std::string& interface, const std::string& call) const {
    std::istringstream log(ProtocolLog());
    std::size_t count = 0;
    for (std::string line; std::getline(log, line);) {
        count += IsRequest(line, interface, call) ? 1 : 0;
    }
    return count;
}

bool WaylandDesktop::WaitForRequest(const std::string& interface, const std::string& request,
                                    const std::string& arguments, std::chrono::milliseconds limit,
                                    std::size_t times) const {
    const auto deadline = Clock::now() + limit;
    while (RequestCount(interface, request, arguments) < times) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kLogPoll);
    }
    return true;
}

std::vector<std::string> QtPlatformPluginsOf(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    const std::string folder = "/plugins/platforms/";
    std::vector<std::string> plugins;
    for (std::string line; std::getline(maps, line);) {
        const std::size_t at = line.find(folder);
        if (at == std::string::npos) {
            continue;
        }
        const std::string name = line.substr(at + folder.size());
        if (std::find(plugins.begin(), plugins.end(), name) == plugins.end()) {
            plugins.push_back(name);
        }
    }
    return plugins;
}
