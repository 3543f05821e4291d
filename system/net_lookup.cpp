// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/net_lookup.h"

#include <arpa/inet.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "system/file_descriptor.h"
#include "system/file_stamp.h"
#include "system/file_watch.h"
#include "system/net_lookup_testing.h"

namespace {

// Large enough for any entry of the usual databases; grown when the system says otherwise.
constexpr std::size_t kInitialBufferSize = 1024;
// Ten doublings lead from 1024 bytes to this 1 MiB. An entry that needs more ends the lookup with
// ERANGE as a failure.
constexpr std::size_t kLargestBufferSize = 1 << 20;

constexpr const char* kSystemServicesFile = "/etc/services";

std::atomic<std::uint64_t> g_databaseReads{0};

// One line of the /etc/services format: name port/protocol [aliases...] [# comment].
struct ServiceLine {
    std::string name;
    int port = 0;
    std::string proto;
    std::vector<std::string> aliases;
};

bool ParseServiceLine(std::string_view line, ServiceLine& out) {
    line = line.substr(0, std::min(line.find('#'), line.size()));
    std::vector<std::string> words;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t begin = line.find_first_not_of(" \t\r", at);
        if (begin == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(line.find_first_of(" \t\r", begin), line.size());
        words.emplace_back(line.substr(begin, end - begin));
        at = end;
    }
    if (words.size() < 2) {
        return false;
    }
    const std::string& portAndProto = words[1];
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
    out.name = std::move(words[0]);
    out.proto = portAndProto.substr(slash + 1);
    out.aliases.assign(std::make_move_iterator(words.begin() + 2),
                       std::make_move_iterator(words.end()));
    return true;
}

// A service database read whole: every entry in the file's order, found by its name or alias.
// Nobody changes it once it is made; a change of the file makes a new one.
class ServiceTable {
public:
    ServiceTable() = default;
    explicit ServiceTable(std::string_view text) {
        ServiceLine line;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = std::min(text.find('\n', at), text.size());
            if (ParseServiceLine(text.substr(at, end - at), line)) {
                m_lines.push_back(Line{std::move(line), {}, {}});
            }
            at = end + 1;
        }
        // The entries point into the lines, which stay where they are from here on.
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            Line& each = m_lines[i];
            for (std::string& alias : each.line.aliases) {
                each.aliasPointers.push_back(alias.data());
                m_byName[alias].push_back(i);
            }
            each.aliasPointers.push_back(nullptr);
            m_byName[each.line.name].push_back(i);
            each.entry.s_name = each.line.name.data();
            each.entry.s_aliases = each.aliasPointers.data();
            each.entry.s_port = htons(static_cast<std::uint16_t>(each.line.port));
            each.entry.s_proto = each.line.proto.data();
        }
        for (auto& [name, lines] : m_byName) {
            std::sort(lines.begin(), lines.end());
        }
    }

    // The first entry of that name or alias for proto (any when null).
    const servent* Find(const char* name, const char* proto) const {
        const auto found = m_byName.find(std::string_view(name));
        if (found == m_byName.end()) {
            return nullptr;
        }
        for (const std::size_t i : found->second) {
            if (proto == nullptr || m_lines[i].line.proto == proto) {
                return &m_lines[i].entry;
            }
        }
        return nullptr;
    }

private:
    struct Line {
        ServiceLine line;
        std::vector<char*> aliasPointers;
        servent entry{};
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept {
            return std::hash<std::string_view>{}(name);
        }
    };
    std::vector<Line> m_lines;
    std::unordered_map<std::string, std::vector<std::size_t>, NameHash, std::equal_to<>> m_byName;
};

// The database as last read, kept while its file is unchanged: while the kernel tells of the
// file's changes, a lookup costs no system call; otherwise one look (stat) per lookup.
class ServiceDatabase {
public:
    struct Read {
        std::shared_ptr<const ServiceTable> table;  // null: no readable file
    };

    Read Current() {
        std::string path;
        {
            std::shared_lock guard(m_lock);
            if (m_kept && m_kept->path == m_path && m_kept->changes &&
                m_kept->watch->Unchanged(*m_kept->changes)) {
                return {m_kept->table};
            }
            path = m_path;
        }
        FileWatch& watch = FileWatch::Of(path);
        const std::optional<std::uint64_t> changes = watch.Arm();
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            Keep(Kept{path, std::nullopt, nullptr, &watch, changes}, changes.has_value());
            return {nullptr};
        }
        {
            std::shared_lock guard(m_lock);
            if (m_kept && m_kept->path == path && m_kept->identity == FileIdentity(st) &&
                m_kept->changes == changes) {
                return {m_kept->table};
            }
        }
        g_databaseReads.fetch_add(1, std::memory_order_relaxed);
        const FileDescriptor file(::open(path.c_str(), kReadFlags));
        const timespec began = ReadBegins();
        std::string text;
        if (!file.valid() || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
            !ReadAll(file.get(), text)) {
            return {nullptr};
        }
        auto table = std::make_shared<const ServiceTable>(text);
        Keep(Kept{path, FileIdentity(st), table, &watch, changes}, StampIsSettled(st, began));
        return {table};
    }

    // The file lookups read from now on; returns the one they read before.
    std::string SetPath(std::string path) {
        std::unique_lock guard(m_lock);
        m_kept.reset();
        return std::exchange(m_path, std::move(path));
    }

private:
    struct Kept {
        std::string path;
        std::optional<FileIdentity> identity;  // none: no readable file
        std::shared_ptr<const ServiceTable> table;
        FileWatch* watch;
        std::optional<std::uint64_t> changes;  // the watch's count before the look; none: unwatched
    };

    // What may be trusted later is kept; a look that may not be, forgets what was kept.
    void Keep(Kept kept, bool trusted) {
        std::unique_lock guard(m_lock);
        if (kept.path != m_path) {
            return;  // a test has named another file meanwhile
        }
        if (trusted) {
            m_kept = std::move(kept);
        } else {
            m_kept.reset();
        }
    }

    std::shared_mutex m_lock;
    std::string m_path = kSystemServicesFile;
    std::optional<Kept> m_kept;
};

ServiceDatabase& Services() {
    static auto* database = new ServiceDatabase;  // workers may look up until the process ends
    return *database;
}

struct ServiceStorage {
    servent entry{};
    // Keeps what the entry points into until the thread's next lookup.
    std::shared_ptr<const ServiceTable> table;
};

struct HostStorage {
    hostent entry{};
    std::vector<char> buffer = std::vector<char>(kInitialBufferSize);
};

// One result of each kind per thread: the next service lookup on a thread overwrites its last one,
// but leaves the host result alone, and other threads are not affected.
thread_local ServiceStorage t_service;
thread_local HostStorage t_host;

bool Grow(std::vector<char>& buffer) {
    if (buffer.size() >= kLargestBufferSize) {
        return false;
    }
    // Resizing moves the buffer and leaves pointers from the failed try dangling, so the callers
    // go straight back to the system call, which fills the entry anew.
    buffer.resize(buffer.size() * 2);
    return true;
}

// RFC 6761: resolvers answer names in "invalid" at once, and never send them to a name server.
bool IsReservedInvalidName(std::string_view name) {
    // One trailing dot only marks a full name, so "host.invalid." counts like "host.invalid".
    if (name.ends_with('.')) {
        name.remove_suffix(1);
    }
    constexpr std::string_view kDomain = "invalid";
    if (name.size() < kDomain.size()) {
        return false;
    }
    const std::string_view last = name.substr(name.size() - kDomain.size());
    const bool isDomain = std::equal(last.begin(), last.end(), kDomain.begin(), [](char a, char b) {
        // tolower is undefined for negative values other than EOF, which a plain char may hold,
        // hence the cast.
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
    // The domain must be the whole name or follow a dot: "a.invalid" matches, but "notinvalid" has
    // a 't' before the last seven characters and does not.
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
        // An entry without a single address is no success; it is reported as NO_DATA below.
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
    ServiceDatabase::Read read = Services().Current();
    if (read.table == nullptr) {
        *failure = {NO_RECOVERY, 0};
        return nullptr;
    }
    const servent* entry = read.table->Find(name, proto);
    if (entry == nullptr) {
        *failure = {NO_DATA, 0};
        return nullptr;
    }
    storage.entry = *entry;
    storage.table = std::move(read.table);
    return &storage.entry;
}

// The same terms as LookupService, with storage of its own.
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

ScopedServicesFile::ScopedServicesFile(std::string path)
    : m_previous(Services().SetPath(std::move(path))) {}

ScopedServicesFile::~ScopedServicesFile() {
    Services().SetPath(std::move(m_previous));
}

std::uint64_t ServiceDatabaseReads() {
    return g_databaseReads.load(std::memory_order_relaxed);
}
