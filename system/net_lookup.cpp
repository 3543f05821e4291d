// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/net_lookup.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "system/net_lookup_testing.h"

namespace {

// Large enough for any entry of the usual databases; grown when the system says otherwise.
constexpr std::size_t kInitialBufferSize = 1024;
constexpr std::size_t kLargestBufferSize = 1 << 20;

std::mutex g_servicesFileLock;
std::string g_servicesFile;  // empty: the system's database

std::string ServicesFile() {
    std::lock_guard guard(g_servicesFileLock);
    return g_servicesFile;
}

struct ServiceStorage {
    servent entry{};
    std::vector<char> buffer = std::vector<char>(kInitialBufferSize);
    // Backing of an entry read from a test's services file.
    std::string name;
    std::string proto;
    std::vector<std::string> aliases;
    std::vector<char*> aliasPointers;
};

struct HostStorage {
    hostent entry{};
    std::vector<char> buffer = std::vector<char>(kInitialBufferSize);
};

thread_local ServiceStorage t_service;
thread_local HostStorage t_host;

bool Grow(std::vector<char>& buffer) {
    if (buffer.size() >= kLargestBufferSize) {
        return false;
    }
    buffer.resize(buffer.size() * 2);
    return true;
}

// One line of the /etc/services format: name port/protocol [aliases...] [# comment].
struct ServiceLine {
    std::string name;
    int port = 0;
    std::string proto;
    std::vector<std::string> aliases;
};

bool ParseServiceLine(std::string line, ServiceLine& out) {
    line.erase(std::min(line.find('#'), line.size()));
    std::istringstream words(line);
    std::string portAndProto;
    if (!(words >> out.name >> portAndProto)) {
        return false;
    }
    const std::size_t slash = portAndProto.find('/');
    if (slash == std::string::npos || slash + 1 == portAndProto.size()) {
        return false;
    }
    const char* first = portAndProto.data();
    const char* last = first + slash;
    const auto [end, ec] = std::from_chars(first, last, out.port);
    if (ec != std::errc{} || end != last || out.port < 0 || out.port > 65535) {
        return false;
    }
    out.proto = portAndProto.substr(slash + 1);
    out.aliases.clear();
    for (std::string alias; words >> alias;) {
        out.aliases.push_back(alias);
    }
    return true;
}

bool Matches(const ServiceLine& line, std::string_view name, const char* proto) {
    if (proto != nullptr && line.proto != proto) {
        return false;
    }
    return line.name == name ||
           std::find(line.aliases.begin(), line.aliases.end(), name) != line.aliases.end();
}

// True with the entry filled in.
bool FindInServicesFile(const std::string& path, const char* name, const char* proto,
                        ServiceStorage& storage, LookupFailure& failure) {
    std::ifstream file(path);
    if (!file) {
        failure = {NO_RECOVERY, 0};
        return false;
    }
    ServiceLine line;
    for (std::string text; std::getline(file, text);) {
        if (!ParseServiceLine(text, line) || !Matches(line, name, proto)) {
            continue;
        }
        storage.name = line.name;
        storage.proto = line.proto;
        storage.aliases = line.aliases;
        storage.aliasPointers.clear();
        for (std::string& alias : storage.aliases) {
            storage.aliasPointers.push_back(alias.data());
        }
        storage.aliasPointers.push_back(nullptr);
        storage.entry.s_name = storage.name.data();
        storage.entry.s_aliases = storage.aliasPointers.data();
        storage.entry.s_port = htons(static_cast<std::uint16_t>(line.port));
        storage.entry.s_proto = storage.proto.data();
        return true;
    }
    failure = {NO_DATA, 0};
    return false;
}

bool FindInSystemDatabase(const char* name, const char* proto, ServiceStorage& storage,
                          LookupFailure& failure) {
    for (;;) {
        servent* result = nullptr;
        const int rc = ::getservbyname_r(name, proto, &storage.entry, storage.buffer.data(),
                                         storage.buffer.size(), &result);
        if (rc == ERANGE && Grow(storage.buffer)) {
            continue;
        }
        if (result != nullptr) {
            return true;
        }
        failure =
            rc == 0 || rc == ENOENT ? LookupFailure{NO_DATA, 0} : LookupFailure{NETDB_INTERNAL, rc};
        return false;
    }
}

// RFC 6761: resolvers answer names in "invalid" at once, and never send them to a name server.
bool IsReservedInvalidName(std::string_view name) {
    if (name.ends_with('.')) {
        name.remove_suffix(1);
    }
    constexpr std::string_view kDomain = "invalid";
    if (name.size() < kDomain.size()) {
        return false;
    }
    const std::string_view last = name.substr(name.size() - kDomain.size());
    const bool isDomain = std::equal(last.begin(), last.end(), kDomain.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
    return isDomain &&
           (name.size() == kDomain.size() || name[name.size() - kDomain.size() - 1] == '.');
}

bool ResolveHost(const char* name, HostStorage& storage, LookupFailure& failure) {
    if (IsReservedInvalidName(name)) {
        failure = {HOST_NOT_FOUND, 0};
        return false;
    }
    for (;;) {
        hostent* result = nullptr;
        int hostError = 0;
        // Never interruptible: a name-service module may hold a lock of its own across its I/O,
        // and a thread ended there would leave it held for every other lookup.
        const int rc = ::gethostbyname_r(name, &storage.entry, storage.buffer.data(),
                                         storage.buffer.size(), &result, &hostError);
        if (rc == ERANGE && Grow(storage.buffer)) {
            continue;
        }
        if (result != nullptr && result->h_addr_list[0] != nullptr) {
            return true;
        }
        failure = result != nullptr ? LookupFailure{NO_DATA, 0}
                                    : LookupFailure{hostError, rc != 0 ? rc : errno};
        return false;
    }
}

// The address inside the brackets of "[::1]"; any other text as it is.
std::string WithoutBrackets(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    return std::string(host);
}

LookupFailure FailureOfAddressInfo(int rc, int errorNumber) {
    switch (rc) {
        case EAI_NONAME:
            return {HOST_NOT_FOUND, 0};
        case EAI_NODATA:
        case EAI_ADDRFAMILY:
            return {NO_DATA, 0};
        case EAI_AGAIN:
            return {TRY_AGAIN, 0};
        case EAI_MEMORY:
            return {NETDB_INTERNAL, ENOMEM};
        case EAI_SYSTEM:
            return {NETDB_INTERNAL, errorNumber};
        default:
            return {NO_RECOVERY, 0};
    }
}

struct FreeAddressInfo {
    void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};
using AddressInfo = std::unique_ptr<addrinfo, FreeAddressInfo>;

// The first IPv6 address getaddrinfo gives; numericOnly parses without asking anyone.
bool FindIPv6(const std::string& host, bool numericOnly, sockaddr_in6* address,
              LookupFailure& failure) {
    addrinfo hints{};
    hints.ai_family = AF_INET6;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // No AI_ADDRCONFIG: it hides ::1 on a machine whose only IPv6 address is the loopback one.
    hints.ai_flags = numericOnly ? AI_NUMERICHOST : 0;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    const AddressInfo list(found);
    if (rc != 0) {
        failure = FailureOfAddressInfo(rc, errno);
        return false;
    }
    for (const addrinfo* entry = list.get(); entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET6 && entry->ai_addrlen >= sizeof *address) {
            std::memcpy(address, entry->ai_addr, sizeof *address);
            address->sin6_port = 0;
            return true;
        }
    }
    failure = {NO_DATA, 0};
    return false;
}

}  // namespace

servent* LookupService(const char* name, const char* proto, LookupFailure* failure) {
    ServiceStorage& storage = t_service;
    const std::string file = ServicesFile();
    const bool found = file.empty() ? FindInSystemDatabase(name, proto, storage, *failure)
                                    : FindInServicesFile(file, name, proto, storage, *failure);
    return found ? &storage.entry : nullptr;
}

hostent* LookupHost(const char* name, LookupFailure* failure) {
    HostStorage& storage = t_host;
    return ResolveHost(name, storage, *failure) ? &storage.entry : nullptr;
}

bool IsIPv6Literal(const char* host) {
    // Every IPv6 address has a colon, and no name or IPv4 address has one: most hosts need no
    // parse at all.
    if (std::strchr(host, ':') == nullptr) {
        return false;
    }
    sockaddr_in6 address{};
    LookupFailure ignored;
    return FindIPv6(WithoutBrackets(host), true, &address, ignored);
}

bool LookupHostIPv6(const char* host, sockaddr_in6* address, LookupFailure* failure) {
    const std::string bare = WithoutBrackets(host);
    if (FindIPv6(bare, true, address, *failure)) {
        return true;
    }
    if (IsReservedInvalidName(host)) {
        *failure = {HOST_NOT_FOUND, 0};
        return false;
    }
    // Brackets hold only an address: "[name]" is no name to look up.
    return bare == host && FindIPv6(bare, false, address, *failure);
}

ScopedServicesFile::ScopedServicesFile(std::string path) {
    std::lock_guard guard(g_servicesFileLock);
    m_previous = std::exchange(g_servicesFile, std::move(path));
}

ScopedServicesFile::~ScopedServicesFile() {
    std::lock_guard guard(g_servicesFileLock);
    g_servicesFile = std::move(m_previous);
}
