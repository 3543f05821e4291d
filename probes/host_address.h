// SPDX-License-Identifier: GPL-3.0-or-later
// Where a probe connects to: the host's address by the profile's address family, IPv4 first as
// the probes always looked a host up, IPv6 for an IPv6 address or a name with no IPv4 address.
#pragma once

#include <optional>

#include "winapi/string_table.h"
#include "winapi/winsock.h"

// An IPv4 or IPv6 socket address, with the length the socket calls take for it.
class SocketAddress {
public:
    // Any local address of the family, port 0.
    static SocketAddress AnyLocal(int family);
    static SocketAddress FromIPv4(const in_addr& address);
    static SocketAddress FromIPv6(const sockaddr_in6& address);

    int Family() const { return m_storage.ss_family; }
    // As the service database gives it, in network order.
    void SetPort(in_port_t port);
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&m_storage); }
    int Length() const;

private:
    sockaddr_storage m_storage{};
};

// The family of the socket a probe opens: IPv6 only with Address Family 6 or for an IPv6 address
// in automatic mode. A name found only for IPv6 makes the probe open an IPv6 socket after all.
int FirstSocketFamily(const CString& host, int addressFamily);

// The host's address, port 0. Automatic: an IPv4 address or the name's IPv4 lookup
// (inet_addr, gethostbyname); an IPv6 address; or, when the IPv4 lookup finds no address, the
// name's IPv6 one. IPv4 only: the IPv4 steps alone. IPv6 only: the IPv6 address or the name's
// IPv6 lookup alone. Nothing when none is found, with the failure's code for WSAGetLastError (an
// IPv4 lookup's own when the IPv6 one after it fails too). `firstFamily` is what
// FirstSocketFamily gave for the same host and family, so the host is not parsed again.
std::optional<SocketAddress> FindHostAddress(const CString& host, int addressFamily,
                                             int firstFamily);
