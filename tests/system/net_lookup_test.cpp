// SPDX-License-Identifier: GPL-3.0-or-later
// IPv6 addresses in a host text, and the IPv6 lookup's answers and failures.
#include "system/net_lookup.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Runs host texts through both the literal check and the lookup, which must agree on whether each
// is an IPv6 address. The table pairs a text with its expected canonical form, or with null where
// both must refuse it. Two single tests add the zone of a link-local address and a name that must
// fail with one given error.
struct LiteralCase {
    const char* host;
    const char* address;  // as inet_ntop writes it; null: not an IPv6 address
};

class IPv6Literal : public testing::TestWithParam<LiteralCase> {};

TEST_P(IPv6Literal, IsKnownWithOrWithoutBracketsAndLooksUpAsItself) {
    const LiteralCase& c = GetParam();
    EXPECT_EQ(IsIPv6Literal(c.host), c.address != nullptr);
    sockaddr_in6 address{};
    // A nonzero port goes in, so the zero expected below shows that the lookup overwrote it.
    address.sin6_port = htons(7);
    LookupFailure failure;
    const bool found = LookupHostIPv6(c.host, &address, &failure);
    // Ends the test on a mismatch: with a null c.address, the text comparison below would be
    // undefined.
    ASSERT_EQ(found, c.address != nullptr);
    if (found) {
        char text[INET6_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET6, &address.sin6_addr, text, sizeof text);
        EXPECT_EQ(std::string(text), c.address);
        EXPECT_EQ(address.sin6_family, AF_INET6);
        EXPECT_EQ(address.sin6_port, 0);
    } else {
        EXPECT_NE(failure.hostError, 0);
    }
}

// Brackets count only as one complete pair, and they do not turn an IPv4 address into a match.
INSTANTIATE_TEST_SUITE_P(Hosts, IPv6Literal,
                         testing::Values(LiteralCase{"::1", "::1"}, LiteralCase{"[::1]", "::1"},
                                         LiteralCase{"[2001:DB8:0:0::7]", "2001:db8::7"},
                                         LiteralCase{"::ffff:127.0.0.1", "::ffff:127.0.0.1"},
                                         LiteralCase{"[::1", nullptr}, LiteralCase{"::1]", nullptr},
                                         LiteralCase{"[[::1]]", nullptr},
                                         LiteralCase{"[]", nullptr}, LiteralCase{"", nullptr},
                                         LiteralCase{"[127.0.0.1]", nullptr},
                                         LiteralCase{"2001:db8::g", nullptr},
                                         LiteralCase{"[name.invalid]", nullptr}));

TEST(LookupHostIPv6, KeepsTheZoneOfALinkLocalAddress) {
    sockaddr_in6 address{};
    LookupFailure failure;
    ASSERT_TRUE(LookupHostIPv6("[fe80::1%lo]", &address, &failure));
    // Interface indexes start at 1, so zero would mean that %lo was lost.
    EXPECT_NE(address.sin6_scope_id, 0u);
}

TEST(LookupHostIPv6, ANameInTheReservedDomainIsNotFoundWithoutAsking) {
    sockaddr_in6 address{};
    LookupFailure failure;
    EXPECT_FALSE(LookupHostIPv6("no-such-host.INVALID.", &address, &failure));
    EXPECT_EQ(failure.hostError, HOST_NOT_FOUND);
}

}  // namespace
