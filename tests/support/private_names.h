// SPDX-License-Identifier: GPL-3.0-or-later
// Names and addresses only a test knows, such as a name with nothing but an IPv6 address: the
// body runs on a thread of its own, in a network namespace whose loopback interface also carries
// kPrivateIPv6Address, and a mount namespace where /etc/hosts is the test's text and the only
// source of names. Sockets made
// and names looked up on that thread, and programs it starts, see them; the rest of the process
// sees the system's. (The system maps ::1 in a hosts file to 127.0.0.1 for IPv4 lookups, so a
// name with only an IPv6 address needs an address besides ::1.)
#pragma once

#include <functional>
#include <string>

inline constexpr const char* kPrivateIPv6Address = "fd00:7e7::1";

// False, saying why, when the namespaces cannot be made (they need root); the body then never
// runs.
bool RunWithPrivateNames(const std::string& hosts, const std::function<void()>& body,
                         std::string* why);
