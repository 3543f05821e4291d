// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/session_bus.h"

#include <signal.h>

#include <chrono>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;

// A session bus as the desktop's, less the service directories: no activation.
std::string Configuration(const std::string& workDir) {
    // With "unix:dir=" the daemon picks the socket's name in the folder itself, so the address is
    // known only from what it prints.
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:dir=" +
           workDir +
           "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

}  // namespace

SessionBus::SessionBus(const std::string& workDir) {
    const std::string config = workDir + "/session-bus.conf";
    WriteWholeFile(config, Configuration(workDir));
    // --nofork keeps the daemon in the process started here, so that Signal and WaitForExit act on
    // it. --print-address=1 writes to descriptor 1, the standard output that WaitForFirstLine
    // reads.
    m_daemon = std::make_unique<ProgramProcess>(
        "/usr/bin/dbus-daemon", workDir,
        ProgramOptions{{"--nofork", "--config-file=" + config, "--print-address=1"}, {}, "bus-"});
    // The address is printed once the daemon listens.
    m_address = m_daemon->WaitForFirstLine(10s);
    // Empty means no full line came in time. The throw destroys m_daemon, which kills a daemon
    // that still runs.
    if (m_address.empty()) {
        throw std::runtime_error("dbus-daemon did not start:\n" + m_daemon->StandardError());
    }
}

SessionBus::~SessionBus() {
    // Asks the daemon to end by itself; one still running after the wait is killed when m_daemon
    // is destroyed.
    m_daemon->Signal(SIGTERM);
    m_daemon->WaitForExit(5s);
}
