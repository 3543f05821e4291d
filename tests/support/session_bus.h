// SPDX-License-Identifier: GPL-3.0-or-later
// A private D-Bus session bus for one test: its own dbus-daemon, listening in the test's folder,
// with no service activation, so that nothing the program asks for starts a process behind the
// test's back and nothing of the machine's own session is reached.
#pragma once

#include <memory>
#include <string>

#include "tests/support/program_harness.h"

class SessionBus {
public:
    // Throws std::runtime_error when the daemon does not come up within a few seconds.
    explicit SessionBus(const std::string& workDir);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    const std::string& Address() const { return m_address; }
    std::string AddressVariable() const { return "DBUS_SESSION_BUS_ADDRESS=" + m_address; }
    const ProgramProcess& Daemon() const { return *m_daemon; }

private:
    std::unique_ptr<ProgramProcess> m_daemon;
    std::string m_address;
};
