// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows Sockets calls over POSIX sockets: the error codes, start and cleanup, binding,
// refusals and time-outs, and the service database a test can point elsewhere.
#include "winapi/winsock.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "system/net_lookup_testing.h"
#include "tests/support/loopback_server.h"
#include "winapi/winsock_testing.h"

namespace {

// One start and one cleanup around each test. The cleanup must succeed, so a test that cleaned up
// once too often fails here, and the count is back at zero for the tests that need sockets not to
// be started.
class Started : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(AfxSocketInit()); }
    void TearDown() override { EXPECT_EQ(WSACleanup(), 0); }
};

// Port and address are stored in network byte order, as the socket calls expect; the remaining
// fields are zero.
sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// The result points into the argument and is valid only as long as that lives.
const sockaddr* AsAddress(const sockaddr_in& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

// A services file of the test's own, removed with it.
class ServicesFile {
public:
    explicit ServicesFile(const std::string& text) {
        // An array and not a pointer to a literal, because mkstemp writes the name it chose over
        // the X's. The path is therefore copied to m_path only after the call.
        char path[] = "/tmp/tethrin-winsock-services-XXXXXX";
        const int fd = ::mkstemp(path);
        EXPECT_GE(fd, 0);
        ::close(fd);
        m_path = path;
        // The unnamed stream is closed at the end of this statement, so the text is in the file
        // before a lookup can open it.
        std::ofstream(m_path) << text;
    }
    ~ServicesFile() { ::unlink(m_path.c_str()); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Some system errors have no code of their own and share one: EPERM goes with EACCES, ENFILE with
// EMFILE, EPIPE with ECONNRESET and ENOMEM with ENOBUFS. A caller that compares codes therefore
// cannot tell these pairs apart.
TEST(WinsockErrors, MapTheSystemsErrorNumbersToWindowsSocketsCodes) {
    const std::pair<int, int> table[] = {
        {0, 0},
        {EINTR, WSAEINTR},
        {EBADF, WSAEBADF},
        {EACCES, WSAEACCES},
        {EPERM, WSAEACCES},
        {EFAULT, WSAEFAULT},
        {EINVAL, WSAEINVAL},
        {EMFILE, WSAEMFILE},
        {ENFILE, WSAEMFILE},
        {EAGAIN, WSAEWOULDBLOCK},
        {EINPROGRESS, WSAEINPROGRESS},
        {EALREADY, WSAEALREADY},
        {ENOTSOCK, WSAENOTSOCK},
        {EDESTADDRREQ, WSAEDESTADDRREQ},
        {EMSGSIZE, WSAEMSGSIZE},
        {EPROTOTYPE, WSAEPROTOTYPE},
        {ENOPROTOOPT, WSAENOPROTOOPT},
        {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
        {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
        {EOPNOTSUPP, WSAEOPNOTSUPP},
        {EPFNOSUPPORT, WSAEPFNOSUPPORT},
        {EAFNOSUPPORT, WSAEAFNOSUPPORT},
        {EADDRINUSE, WSAEADDRINUSE},
        {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
        {ENETDOWN, WSAENETDOWN},
        {ENETUNREACH, WSAENETUNREACH},
        {ENETRESET, WSAENETRESET},
        {ECONNABORTED, WSAECONNABORTED},
        {ECONNRESET, WSAECONNRESET},
        {EPIPE, WSAECONNRESET},
        {ENOBUFS, WSAENOBUFS},
        {ENOMEM, WSAENOBUFS},
        {EISCONN, WSAEISCONN},
        {ENOTCONN, WSAENOTCONN},
        {ESHUTDOWN, WSAESHUTDOWN},
        {ETOOMANYREFS, WSAETOOMANYREFS},
        {ETIMEDOUT, WSAETIMEDOUT},
        {ECONNREFUSED, WSAECONNREFUSED},
        {ELOOP, WSAELOOP},
        {ENAMETOOLONG, WSAENAMETOOLONG},
        {EHOSTDOWN, WSAEHOSTDOWN},
        {EHOSTUNREACH, WSAEHOSTUNREACH},
        {ENOTEMPTY, WSAENOTEMPTY},
        {EUSERS, WSAEUSERS},
        {EDQUOT, WSAEDQUOT},
        {ESTALE, WSAESTALE},
        {EREMOTE, WSAEREMOTE},
        // No counterpart: still a failure, never "no error".
        {ENOENT, WSASYSCALLFAILURE},
        {EIO, WSASYSCALLFAILURE},
    };
    for (const auto& [errorNumber, code] : table) {
        EXPECT_EQ(WinsockErrorFromErrno(errorNumber), code) << "errno " << errorNumber;
    }
}

TEST(WinsockErrors, MapResolverFailures) {
    EXPECT_EQ(WinsockErrorFromHostError(HOST_NOT_FOUND, 0), WSAHOST_NOT_FOUND);
    EXPECT_EQ(WinsockErrorFromHostError(TRY_AGAIN, 0), WSATRY_AGAIN);
    EXPECT_EQ(WinsockErrorFromHostError(NO_RECOVERY, 0), WSANO_RECOVERY);
    EXPECT_EQ(WinsockErrorFromHostError(NO_DATA, 0), WSANO_DATA);
    // NETDB_INTERNAL says that the cause is in errno, the second argument, so EMFILE decides the
    // result here. With errno 0 there is no cause to translate, and the answer must still be a
    // failure, not 0.
    EXPECT_EQ(WinsockErrorFromHostError(NETDB_INTERNAL, EMFILE), WSAEMFILE);
    EXPECT_EQ(WinsockErrorFromHostError(NETDB_INTERNAL, 0), WSANO_RECOVERY);
}

TEST(WinsockStart, GrantsVersionOneOneAndSetsSigpipeAside) {
    WSADATA data;
    ASSERT_TRUE(AfxSocketInit(&data));
    // The low byte is the major version and the high byte the minor one: 1.1.
    EXPECT_EQ(data.wVersion, 0x0101);
    EXPECT_EQ(data.wHighVersion, 0x0101);
    struct sigaction current {};
    // A null new action makes sigaction report the current one without changing it. With SIGPIPE
    // ignored, a write to a connection the peer has closed fails with EPIPE instead of ending the
    // process.
    ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_IGN);
    EXPECT_EQ(WSACleanup(), 0);
}

// Needs a start count of zero on entry, which holds as long as the tests before it paired their
// starts and cleanups.
TEST(WinsockStart, NoSocketBeforeTheStartAndAfterTheLastCleanup) {
    EXPECT_EQ(winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    {
        // A start that fails must not count. One start succeeds after it and one cleanup follows;
        // had the failed one been counted, the last socket call in this test would still succeed.
        ScopedSocketInitFailure failing;
        EXPECT_FALSE(AfxSocketInit());
    }
    ASSERT_TRUE(AfxSocketInit());
    const SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_NE(s, INVALID_SOCKET);
    EXPECT_EQ(closesocket(s), 0);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP), INVALID_SOCKET);
}

TEST_F(Started, TheLastErrorBelongsToTheThreadThatFailed) {
    EXPECT_EQ(closesocket(INVALID_SOCKET), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEBADF);
    // Starts at -1 so that the expected 0 can only come from the other thread. The join ends that
    // thread before the value is read.
    int otherThreadSaw = -1;
    std::thread([&] { otherThreadSaw = WSAGetLastError(); }).join();
    EXPECT_EQ(otherThreadSaw, 0);
    // The other thread's look has not cleared the error of this one.
    EXPECT_EQ(WSAGetLastError(), WSAEBADF);
}

TEST_F(Started, BindsToPortZeroWithThePortLeftToConnect) {
    const SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const sockaddr_in any = Loopback(0);
    ASSERT_EQ(winsock::bind(s, AsAddress(any), sizeof any), 0);
    // Read from the system directly, since a SOCKET here holds the POSIX descriptor. With this
    // Linux option set, bind fixes the address but leaves the port until connect, when the
    // destination is known; a local port can then serve connections to different destinations.
    int noPort = 0;
    socklen_t length = sizeof noPort;
    ASSERT_EQ(
        ::getsockopt(static_cast<int>(s), IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &noPort, &length),
        0);
    EXPECT_EQ(noPort, 1);
    closesocket(s);
}

TEST_F(Started, ARefusedConnectGives10061) {
    // Stays in scope until the connect has been refused.
    RefusingPort port;
    const SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const sockaddr_in server = Loopback(port.Port());
    EXPECT_EQ(winsock::connect(s, AsAddress(server), sizeof server), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    closesocket(s);
}

// The bound applies to each transfer once connected; connecting keeps the stack's time-out.
TEST_F(Started, AReceiveThatWaitsPastTheBoundGives10060) {
    // In force before the socket is made and until the test ends, so both the connect and the
    // receive run under it.
    ScopedTransferTimeLimit bound(std::chrono::milliseconds(100));
    LoopbackServer silent([](ServerSide&) {});
    const SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    int sendBound = -1;
    timeval before{};
    socklen_t length = sizeof before;
    ::getsockopt(static_cast<int>(s), SOL_SOCKET, SO_SNDTIMEO, &before, &length);
    // Neither part is negative, so a sum of 0 means both are 0: no send time-out is set while the
    // socket is not yet connected.
    EXPECT_EQ(before.tv_sec + before.tv_usec, 0);
    const sockaddr_in server = Loopback(silent.Port());
    ASSERT_EQ(winsock::connect(s, AsAddress(server), sizeof server), 0);

    char buffer[8];
    sockaddr_in from{};
    int fromLength = sizeof from;
    // The server's handler sends nothing, so the receive must run into the bound. A POSIX receive
    // whose time-out runs out reports EAGAIN, which the plain error table turns into
    // WSAEWOULDBLOCK; the caller has to get WSAETIMEDOUT instead.
    EXPECT_EQ(winsock::recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from),
                                &fromLength),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    timeval after{};
    ::getsockopt(static_cast<int>(s), SOL_SOCKET, SO_SNDTIMEO, &after, &length);
    // In milliseconds: 0 s and 100000 µs give 0 * 1000 + 100000 / 1000 = 100. The receive set off
    // the time-out, but the bound is on sending as well.
    sendBound = static_cast<int>(after.tv_sec * 1000 + after.tv_usec / 1000);
    EXPECT_EQ(sendBound, 100);
    closesocket(s);
}

TEST_F(Started, SendsAndReceivesOnAConnectedSocketWhateverAddressIsPassed) {
    // Answers only after all five bytes have come, so the reply also shows that the send got
    // through.
    LoopbackServer echo([](ServerSide& side) {
        if (side.Read(5)) {
            side.Send("hello");
        }
    });
    const SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    const sockaddr_in server = Loopback(echo.Port());
    ASSERT_EQ(winsock::connect(s, AsAddress(server), sizeof server), 0);
    // The socket is connected, so the address given here has no say in where the bytes go. The
    // receive below passes null for the address and its length, which must be accepted too.
    EXPECT_EQ(winsock::sendto(s, "hello", 5, 0, AsAddress(server), sizeof server), 5);
    char buffer[5];
    EXPECT_EQ(winsock::recvfrom(s, buffer, sizeof buffer, 0, nullptr, nullptr), 5);
    // The length is given because the buffer has no terminating zero.
    EXPECT_EQ(std::string_view(buffer, 5), "hello");
    EXPECT_EQ(winsock::shutdown(s, 2), 0);
    EXPECT_EQ(closesocket(s), 0);
    // Seen from the server: the first connection it finished ended with the client closing it.
    EXPECT_EQ(echo.Finished(1).at(0).ending, ClientEnding::Closed);
}

TEST(WinsockServices, ReadsATestsServicesFileByNameOrAliasAndProtocol) {
    // Good lines stand between lines the reader must pass over: a comment, an empty line, a port
    // that is no number, an entry without a protocol and a port above 65535. Cut to 16 bits, 70000
    // would turn into 4464, so "big" must be missing and not merely wrong. Fields are parted by
    // tabs or spaces, and a comment may follow an entry.
    ServicesFile file(
        "# comment line\n"
        "\n"
        "echo\t7/udp\n"
        "echo\t40007/tcp\t\t# the test's echo\n"
        "smtp 40025/tcp mail mailer\n"
        "broken notaport/tcp\n"
        "noproto 40099\n"
        "big 70000/tcp\n");
    ScopedServicesFile services(file.Path());

    // The name alone matches the udp line first; the protocol must lead on to the tcp one.
    const servent* echo = winsock::getservbyname("echo", "tcp");
    ASSERT_NE(echo, nullptr);
    EXPECT_STREQ(echo->s_name, "echo");
    EXPECT_STREQ(echo->s_proto, "tcp");
    EXPECT_EQ(echo->s_port, htons(40007));  // network order, as Windows Sockets gives it

    // Found by its second alias, the entry still carries its official name. The aliases keep the
    // order of the file and end with a null pointer.
    const servent* mail = winsock::getservbyname("mailer", "tcp");
    ASSERT_NE(mail, nullptr);
    EXPECT_STREQ(mail->s_name, "smtp");
    EXPECT_STREQ(mail->s_aliases[0], "mail");
    EXPECT_STREQ(mail->s_aliases[1], "mailer");
    EXPECT_EQ(mail->s_aliases[2], nullptr);

    EXPECT_EQ(winsock::getservbyname("echo", "udp")->s_port, htons(7));
    // "ftp" is simply not in the file, the others stand on lines that do not parse; a caller sees
    // no difference between them.
    for (const char* missing : {"ftp", "broken", "noproto", "big"}) {
        EXPECT_EQ(winsock::getservbyname(missing, "tcp"), nullptr) << missing;
        EXPECT_EQ(WSAGetLastError(), WSANO_DATA);
    }
}

TEST(WinsockServices, AServicesFileThatCannotBeReadIsADatabaseFailure) {
    // No database at all is told apart from a database without the entry, which gives WSANO_DATA.
    ScopedServicesFile services("/nonexistent/tethrin-services");
    EXPECT_EQ(winsock::getservbyname("echo", "tcp"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSANO_RECOVERY);
}

TEST(WinsockServices, KeepsEachThreadsResultApart) {
    ServicesFile file("echo 40007/tcp\nsmtp 40025/tcp\n");
    ScopedServicesFile services(file.Path());
    // The caller does not own the result, and it has to stay intact while another thread makes
    // lookups of its own.
    const servent* mine = winsock::getservbyname("echo", "tcp");
    ASSERT_NE(mine, nullptr);
    // Looks up an entry with another name and another port, so a result shared between threads
    // would show in both checks after the join.
    std::thread([] {
        for (int i = 0; i < 100; ++i) {
            winsock::getservbyname("smtp", "tcp");
        }
    }).join();
    EXPECT_STREQ(mine->s_name, "echo");
    EXPECT_EQ(mine->s_port, htons(40007));
}

TEST(WinsockHosts, ResolvesLocalhostFromTheHostsFile) {
    const hostent* host = winsock::gethostbyname("localhost");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->h_addrtype, AF_INET);
    EXPECT_EQ(host->h_length, 4);
    in_addr first{};
    // Copied out because the list holds char pointers, which promise no alignment for an in_addr.
    // The bytes are in network order, hence the htonl in the comparison.
    std::memcpy(&first, host->h_addr_list[0], sizeof first);
    EXPECT_EQ(first.s_addr, htonl(INADDR_LOOPBACK));
}

TEST(WinsockHosts, NamesUnderInvalidAreNotFoundWithoutAskingANameServer) {
    // The domain is reserved and has no hosts. It must be recognised in any letter case, with the
    // dot of a full name at its end, and when it stands alone.
    for (const char* name : {"no-such-host.invalid", "X.INVALID.", "invalid"}) {
        EXPECT_EQ(winsock::gethostbyname(name), nullptr) << name;
        EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
    }
}

TEST(WinsockHosts, InetAddrTakesDottedAddressesOnly) {
    EXPECT_EQ(winsock::inet_addr("127.0.0.1"), htonl(INADDR_LOOPBACK));
    // A name is not looked up, even one that would resolve; the caller has to go on to
    // gethostbyname.
    EXPECT_EQ(winsock::inet_addr("localhost"), INADDR_NONE);
    EXPECT_EQ(winsock::inet_addr(""), INADDR_NONE);
}

}  // namespace
