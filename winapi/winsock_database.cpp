// SPDX-License-Identifier: GPL-3.0-or-later
// The database calls of Windows Sockets over the system's thread-safe lookups.
#include <arpa/inet.h>

#include <string_view>

#include "system/net_lookup.h"
#include "winapi/winsock.h"
#include "winapi/winsock_call_trace.h"

namespace {

// The entry, or null with the failure's code for WSAGetLastError.
template <typename Entry>
Entry* Answer(Entry* entry, const LookupFailure& failure, std::string_view call) {
    if (entry == nullptr) {
        WSASetLastError(WinsockErrorFromHostError(failure.hostError, failure.errorNumber));
    }
    TraceSocketCall(call, INVALID_SOCKET, entry != nullptr ? 0 : SOCKET_ERROR);
    return entry;
}

}  // namespace

namespace winsock {

servent* getservbyname(const char* name, const char* proto) {
    LookupFailure failure{NETDB_INTERNAL, EFAULT};
    servent* entry = name != nullptr ? LookupService(name, proto, &failure) : nullptr;
    return Answer(entry, failure, "getservbyname");
}

hostent* gethostbyname(const char* name) {
    LookupFailure failure{NETDB_INTERNAL, EFAULT};
    hostent* entry = name != nullptr ? LookupHost(name, &failure) : nullptr;
    return Answer(entry, failure, "gethostbyname");
}

in_addr_t inet_addr(const char* cp) {
    const in_addr_t address = cp != nullptr ? ::inet_addr(cp) : INADDR_NONE;
    TraceSocketCall("inet_addr", INVALID_SOCKET, address == INADDR_NONE ? SOCKET_ERROR : 0);
    return address;
}

}  // namespace winsock
