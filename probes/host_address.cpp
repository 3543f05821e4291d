// SPDX-License-Identifier: GPL-3.0-or-later
#include "probes/host_address.h"

#include <cstring>

#include "settings/profile_keys.h"
#include "system/net_lookup.h"

namespace {

std::optional<SocketAddress> FindIPv6(const CString& host) {
    sockaddr_in6 address{};
    LookupFailure failure;
    if (!LookupHostIPv6(host.c_str(), &address, &failure)) {
        WSASetLastError(WinsockErrorFromHostError(failure.hostError, failure.errorNumber));
        return std::nullopt;
    }
    return SocketAddress::FromIPv6(address);
}

}  // namespace

SocketAddress SocketAddress::AnyLocal(int family) {
    if (family == AF_INET6) {
        sockaddr_in6 any{};
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        return FromIPv6(any);
    }
    in_addr any{};
    any.s_addr = htonl(INADDR_ANY);
    return FromIPv4(any);
}

SocketAddress SocketAddress::FromIPv4(const in_addr& address) {
    SocketAddress result;
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_addr = address;
    std::memcpy(&result.m_storage, &v4, sizeof v4);
    return result;
}

SocketAddress SocketAddress::FromIPv6(const sockaddr_in6& address) {
    SocketAddress result;
    std::memcpy(&result.m_storage, &address, sizeof address);
    result.m_storage.ss_family = AF_INET6;
    return result;
}

void SocketAddress::SetPort(in_port_t port) {
    if (Family() == AF_INET6) {
        reinterpret_cast<sockaddr_in6*>(&m_storage)->sin6_port = port;
    } else {
        reinterpret_cast<sockaddr_in*>(&m_storage)->sin_port = port;
    }
}

int SocketAddress::Length() const {
    return Family() == AF_INET6 ? static_cast<int>(sizeof(sockaddr_in6))
                                : static_cast<int>(sizeof(sockaddr_in));
}

int FirstSocketFamily(const CString& host, int addressFamily) {
    if (addressFamily == kAddressFamilyIPv6Only) {
        return AF_INET6;
    }
    if (addressFamily != kAddressFamilyIPv4Only && IsIPv6Literal(host.c_str())) {
        return AF_INET6;
    }
    return AF_INET;
}

std::optional<SocketAddress> FindHostAddress(const CString& host, int addressFamily,
                                             int firstFamily) {
    if (firstFamily == AF_INET6) {
        return FindIPv6(host);
    }
    in_addr address{};
    address.s_addr = winsock::inet_addr(host.c_str());
    if (address.s_addr != INADDR_NONE) {
        return SocketAddress::FromIPv4(address);
    }
    if (const hostent* entry = winsock::gethostbyname(host.c_str())) {
        // The first address only; no other is ever tried.
        std::memcpy(&address, entry->h_addr_list[0], sizeof address);
        return SocketAddress::FromIPv4(address);
    }
    const int ipv4Failure = WSAGetLastError();
    if (addressFamily == kAddressFamilyIPv4Only) {
        return std::nullopt;
    }
    std::optional<SocketAddress> ipv6 = FindIPv6(host);
    if (!ipv6) {
        WSASetLastError(ipv4Failure);
    }
    return ipv6;
}
