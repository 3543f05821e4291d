// SPDX-License-Identifier: GPL-3.0-or-later
// Which address a probe connects to, by the host's form and the profile's Address Family: IPv4
// first as always, IPv6 for an IPv6 address and for a name the IPv4 lookup finds nothing for.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <optional>
#include <string_view>

#include "probes/probes.h"
#include "services/tag_services.h"
#include "settings/profile_keys.h"
#include "tests/probes/probe_harness.h"
#include "tests/support/loopback_server.h"
#include "tests/support/private_names.h"
#include "winapi/win_app.h"

namespace {

// Names only the test's own hosts file knows, each case's server on kPrivateIPv6Address.
const std::string kHostsFile = std::string("127.0.0.1 localhost\n") + kPrivateIPv6Address +
                               " v6only.test\n127.0.0.1 dual.test\n" + kPrivateIPv6Address +
                               " dual.test\n";

struct FamilyCase {
    const char* name;
    const char* host;
    std::optional<int> addressFamily;  // nothing: the key is absent
    std::optional<int> error;          // nothing: the conversation completes with the server
    int connectedFamily;               // the socket's family at the connect; 0: no connect
    int sockets;                       // sockets created: two when IPv4 gave way to IPv6
    int hostLookups;                   // gethostbyname calls
    bool privateNames = false;         // else the server listens on ::1
};

void PrintTo(const FamilyCase& c, std::ostream* out) {
    *out << c.name;
}

// What the socket was when the probe bound and connected it.
struct Seen {
    std::optional<sockaddr_storage> boundTo;
    int connectedFamily = 0;
};

int FamilyOf(SOCKET s) {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    ::getsockname(static_cast<int>(s), reinterpret_cast<sockaddr*>(&local), &length);
    return local.ss_family;
}

bool IsAnyAddressWithNoPort(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        return IN6_IS_ADDR_UNSPECIFIED(&v6.sin6_addr) && v6.sin6_port == 0;
    }
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    return v4.sin_addr.s_addr == htonl(INADDR_ANY) && v4.sin_port == 0;
}

class ProbeAddressFamily : public testing::TestWithParam<FamilyCase> {
protected:
    SocketsStarted m_sockets;
};

TEST_P(ProbeAddressFamily, ConnectsToTheAddressTheFamilyChooses) {
    const FamilyCase& c = GetParam();
    SetProbeHost(c.host);
    if (c.addressFamily) {
        AfxGetApp()->WriteProfileInt(kSectionProperties, kKeyAddressFamily, *c.addressFamily);
    }
    const auto run = [&] {
        Seen seen;
        CallRecorder calls([&](std::string_view call, SOCKET s, std::intptr_t result) {
            if (call == "bind" && result == 0) {
                sockaddr_storage local{};
                socklen_t length = sizeof local;
                ::getsockname(static_cast<int>(s), reinterpret_cast<sockaddr*>(&local), &length);
                seen.boundTo = local;
            } else if (call == "connect") {
                seen.connectedFamily = FamilyOf(s);
            }
        });
        MessageRecorder window;
        // Only IPv6 clients reach it: an IPv4 connect to its port is refused.
        LoopbackServer server(EchoPayload,
                              {.address = c.privateNames ? kPrivateIPv6Address : "::1"});
        TestServices services({{"echo", server.Port()}});
        const int descriptorsBefore = OpenDescriptorCount();

        ProbeEcho(window.Hwnd());

        const Posted result = c.error ? Failure(Echo, *c.error) : Result(Echo, 1);
        EXPECT_EQ(window.Messages().back(), result);
        EXPECT_EQ(seen.connectedFamily, c.connectedFamily);
        ASSERT_TRUE(seen.boundTo.has_value());
        EXPECT_TRUE(IsAnyAddressWithNoPort(*seen.boundTo));
        if (c.connectedFamily != 0) {
            EXPECT_EQ(seen.boundTo->ss_family, c.connectedFamily);
        }
        EXPECT_EQ(calls.Count("socket"), c.sockets);
        EXPECT_EQ(calls.Count("closesocket"), c.sockets);
        EXPECT_EQ(calls.Count("gethostbyname"), c.hostLookups);
        EXPECT_EQ(server.Finished(c.error ? 0 : 1).size(), c.error ? 0u : 1u);
        EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
    };
    if (!c.privateNames) {
        run();
    } else if (std::string why; !RunWithPrivateNames(kHostsFile, run, &why)) {
        GTEST_SKIP() << "no names of the test's own: " << why;
    }
}

const FamilyCase kFamilyCases[] = {
    {"IPv6Address", "::1", std::nullopt, std::nullopt, AF_INET6, 1, 0},
    {"IPv6AddressInBrackets", "[::1]", std::nullopt, std::nullopt, AF_INET6, 1, 0},
    {"IPv6AddressWithIPv6Only", "::1", 6, std::nullopt, AF_INET6, 1, 0},
    // IPv4 only is the IPv4 lookup alone, which knows no such name.
    {"IPv6AddressWithIPv4Only", "::1", 4, WSAHOST_NOT_FOUND, 0, 1, 1},
    {"IPv4AddressWithIPv6Only", "127.0.0.1", 6, WSANO_DATA, 0, 1, 0},
    {"IPv4AddressWithIPv4Only", "127.0.0.1", 4, WSAECONNREFUSED, AF_INET, 1, 0},
    {"AnyOtherValueIsAutomatic", "[::1]", 5, std::nullopt, AF_INET6, 1, 0},
    {"NoAddressAnywhere", "no-such-host.invalid", std::nullopt, WSAHOST_NOT_FOUND, 0, 1, 1},

    {"NameWithOnlyAnIPv6Address", "v6only.test", std::nullopt, std::nullopt, AF_INET6, 2, 1, true},
    {"NameWithOnlyAnIPv6AddressWithIPv6Only", "v6only.test", 6, std::nullopt, AF_INET6, 1, 0, true},
    {"NameWithOnlyAnIPv6AddressWithIPv4Only", "v6only.test", 4, WSAHOST_NOT_FOUND, 0, 1, 1, true},
    // Found for IPv4, so IPv6 is never asked: the IPv4 connect meets no server.
    {"NameWithBothTakesIPv4", "dual.test", std::nullopt, WSAECONNREFUSED, AF_INET, 1, 1, true},
    {"NameWithBothWithIPv6Only", "dual.test", 6, std::nullopt, AF_INET6, 1, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Hosts, ProbeAddressFamily, testing::ValuesIn(kFamilyCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
