// The six probes against loopback servers that play the services, well and badly: the messages
// each posts, what the server saw, and that the socket is closed once on every path.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <optional>
#include <string_view>

#include "platform/string_table.h"
#include "probes/probes.h"
#include "probes/tag_service.h"
#include "res/resource.h"
#include "tests/probes/probe_harness.h"
#include "tests/support/loopback_server.h"

namespace {

constexpr std::string_view kDaytime26 = "Mon Jan  1 00:00:00 2024\r\n";
constexpr std::string_view kDaytime40 = "Monday, January 1, 2024 00:00:00 UTC+1\r\n";
static_assert(kDaytime26.size() == 26 && kDaytime40.size() == 40);

using Probe = void (*)(HWND);
constexpr Probe kProbes[kTagServiceCount] = {ProbeEcho,   ProbeDiscard, ProbeFtp,
                                             ProbeTelnet, ProbeSmtp,    ProbeTimeServer};
constexpr const char* kServiceNames[kTagServiceCount] = {"echo",   "discard", "ftp",
                                                         "telnet", "smtp",    "daytime"};

// What the server does on each connection, before it reads on to the client's end.
struct ServerPlay {
    bool readPayloadFirst = false;
    // Each piece after the first is sent only once the client has read the one before, so that
    // every piece arrives as a read of its own.
    std::vector<std::string> pieces;
    bool closeAfter = false;
};

LoopbackServer::Script Play(ServerPlay play, CallRecorder& calls) {
    return [play, &calls](ServerSide& side) {
        if (play.readPayloadFirst && !side.Read(kProbePayload.size())) {
            return;
        }
        for (std::size_t i = 0; i < play.pieces.size(); ++i) {
            if (i > 0 && !calls.WaitForCount("recvfrom", static_cast<int>(i))) {
                return;
            }
            side.Send(play.pieces[i]);
        }
        if (play.closeAfter) {
            side.CloseSending();
        }
    };
}

class ProbeTest : public testing::Test {
protected:
    void SetUp() override { SetProbeHost("127.0.0.1"); }

    SocketsStarted m_sockets;
    MessageRecorder m_window;
};

struct ConversationCase {
    const char* name;
    TagService service;
    ServerPlay server;
    std::vector<Posted> expected;
    bool orderlyEnd;  // shutdown before the close
    // How the server saw the client go, where that is certain (an RST may follow unread data).
    std::optional<ClientEnding> serverSaw;
};

void PrintTo(const ConversationCase& c, std::ostream* out) {
    *out << c.name;
}

class ProbeConversation : public ProbeTest, public testing::WithParamInterface<ConversationCase> {};

TEST_P(ProbeConversation, PostsItsMessagesSendsThePayloadAndClosesOnce) {
    const ConversationCase& c = GetParam();
    CallRecorder calls;
    LoopbackServer server(Play(c.server, calls));
    TestServices services({{kServiceNames[c.service], server.Port()}});
    const int descriptorsBefore = OpenDescriptorCount();

    kProbes[c.service](m_window.Hwnd());

    EXPECT_EQ(m_window.Messages(), c.expected);
    const std::vector<ServerRecord> records = server.Finished(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].received, kProbePayload);
    if (c.serverSaw) {
        EXPECT_EQ(records[0].ending, *c.serverSaw);
    }
    EXPECT_EQ(calls.Count("shutdown"), c.orderlyEnd ? 1 : 0);
    EXPECT_EQ(calls.Count("closesocket"), 1);
    EXPECT_EQ(calls.Count("gethostbyname"), 0);
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

const ConversationCase kConversationCases[] = {
    {"EchoInOnePiece",
     Echo,
     {true, {std::string(kProbePayload)}, false},
     {Sending(), Receiving(), Result(Echo, 1)},
     true,
     ClientEnding::Closed},
    {"EchoInThreePieces",
     Echo,
     {true, {"012345abcd", "efghijklmnop", "qrstuvwxyz"}, false},
     {Sending(), Receiving(), Receiving(), Receiving(), Result(Echo, 1)},
     true,
     ClientEnding::Closed},
    {"EchoWithOneLetterInUpperCase",
     Echo,
     {true, {"012345abcdefghijKlmnopqrstuvwxyz"}, false},
     {Sending(), Receiving(), Result(Echo, 0)},
     false,
     ClientEnding::Closed},
    {"EchoTenBytesThenClose",
     Echo,
     {true, {"012345abcd"}, true},
     {Sending(), Receiving(), Receiving(), Result(Echo, 0)},
     false,
     ClientEnding::Closed},
    {"EchoClosesAtOnce",
     Echo,
     {false, {}, true},
     {Sending(), Receiving(), Result(Echo, 0)},
     false,
     ClientEnding::Closed},
    {"EchoSendsMoreThanThePayload",
     Echo,
     {true, {std::string(kProbePayload) + "0123456789"}, false},
     {Sending(), Receiving(), Result(Echo, 1)},
     true,
     std::nullopt},

    {"DiscardTakesThePayload",
     Discard,
     {},
     {Sending(), Result(Discard, 1)},
     true,
     ClientEnding::Closed},

    {"FtpReady",
     Ftp,
     {false, {"220 ready\r\n"}, false},
     {Sending(), Receiving(), Result(Ftp, 1)},
     true,
     std::nullopt},
    {"FtpReadyInTwoReads",
     Ftp,
     {false, {"2", "20 ready\r\n"}, false},
     {Sending(), Receiving(), Receiving(), Result(Ftp, 1)},
     true,
     std::nullopt},
    {"FtpBusy",
     Ftp,
     {false, {"421 busy\r\n"}, false},
     {Sending(), Receiving(), Result(Ftp, 0)},
     false,
     std::nullopt},
    {"FtpTwoDigitsThenClose",
     Ftp,
     {false, {"22"}, true},
     {Sending(), Receiving(), Receiving(), Result(Ftp, 0)},
     false,
     ClientEnding::Closed},

    {"TelnetNegotiatesAtOnce",
     Telnet,
     {false, {"\xff\xfd\x18\xff\xfd\x20\xff\xfd\x23"}, false},
     {Sending(), Receiving(), Result(Telnet, 1)},
     true,
     std::nullopt},

    {"SmtpReady",
     Smtp,
     {false, {"220 ready\r\n"}, false},
     {Sending(), Receiving(), Result(Smtp, 1)},
     true,
     std::nullopt},
    {"SmtpMultiLineGreeting",
     Smtp,
     {false, {"220-mail.example.org greets you\r\n220 ready\r\n"}, false},
     {Sending(), Receiving(), Result(Smtp, 1)},
     true,
     std::nullopt},
    {"SmtpBusy",
     Smtp,
     {false, {"421 busy\r\n"}, false},
     {Sending(), Receiving(), Result(Smtp, 0)},
     false,
     std::nullopt},
    {"SmtpExactlyTheReplyCode",
     Smtp,
     {false, {"220"}, false},
     {Sending(), Receiving(), Result(Smtp, 1)},
     true,
     ClientEnding::Closed},

    {"DaytimeShortLine",
     TimeServer,
     {false, {std::string(kDaytime26)}, true},
     {Sending(), Receiving(), Receiving(), Result(TimeServer, 1)},
     true,
     ClientEnding::Closed},
    {"DaytimeLongLine",
     TimeServer,
     {false, {std::string(kDaytime40)}, true},
     {Sending(), Receiving(), Result(TimeServer, 1)},
     true,
     std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Services, ProbeConversation, testing::ValuesIn(kConversationCases),
                         [](const auto& p) { return std::string(p.param.name); });

class ProbeWithoutListener : public ProbeTest, public testing::WithParamInterface<int> {};

TEST_P(ProbeWithoutListener, ReportsTheRefusedConnectAndNoActivity) {
    const int service = GetParam();
    CallRecorder calls;
    RefusingPort port;
    TestServices services({{kServiceNames[service], port.Port()}});
    const int descriptorsBefore = OpenDescriptorCount();

    kProbes[service](m_window.Hwnd());

    EXPECT_EQ(m_window.Messages(), std::vector<Posted>{Failure(service, WSAECONNREFUSED)});
    EXPECT_EQ(calls.Count("closesocket"), 1);
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

INSTANTIATE_TEST_SUITE_P(Services, ProbeWithoutListener, testing::Range(0, kTagServiceCount),
                         [](const auto& p) { return std::string(kServiceNames[p.param]); });

// The opening steps: where the host and the port come from.
TEST_F(ProbeTest, UsesADottedAddressWithoutANameLookup) {
    CallRecorder calls;
    LoopbackServer server(Play({true, {std::string(kProbePayload)}, false}, calls));
    TestServices services({{"echo", server.Port()}});

    ProbeEcho(m_window.Hwnd());

    EXPECT_EQ(m_window.Messages().back(), Result(Echo, 1));
    EXPECT_EQ(calls.Count("inet_addr"), 1);
    EXPECT_EQ(calls.Count("gethostbyname"), 0);
}

TEST_F(ProbeTest, LooksUpAHostName) {
    SetProbeHost("localhost");  // from /etc/hosts
    CallRecorder calls;
    LoopbackServer server(Play({true, {std::string(kProbePayload)}, false}, calls));
    TestServices services({{"echo", server.Port()}});

    ProbeEcho(m_window.Hwnd());

    EXPECT_EQ(m_window.Messages().back(), Result(Echo, 1));
    EXPECT_EQ(calls.Count("gethostbyname"), 1);
}

TEST_F(ProbeTest, AHostThatDoesNotResolveEndsTheProbeBeforeConnecting) {
    SetProbeHost("no-such-host.invalid");
    CallRecorder calls;
    LoopbackServer server(Play({}, calls));
    TestServices services({{"discard", server.Port()}});
    const int descriptorsBefore = OpenDescriptorCount();

    ProbeDiscard(m_window.Hwnd());

    EXPECT_EQ(m_window.Messages(), std::vector<Posted>{Failure(Discard, WSAHOST_NOT_FOUND)});
    EXPECT_EQ(calls.Count("connect"), 0);
    EXPECT_EQ(calls.Count("closesocket"), 1);
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

TEST_F(ProbeTest, AServiceMissingFromTheDatabaseFailsThatProbeAlone) {
    CallRecorder calls;
    LoopbackServer server(Play({true, {std::string(kProbePayload)}, false}, calls));
    TestServices services({{"echo", server.Port()}});  // no "ftp"
    const int descriptorsBefore = OpenDescriptorCount();

    ProbeFtp(m_window.Hwnd());
    ProbeEcho(m_window.Hwnd());

    EXPECT_EQ(m_window.Messages(), (std::vector<Posted>{Failure(Ftp, WSANO_DATA), Sending(),
                                                        Receiving(), Result(Echo, 1)}));
    EXPECT_EQ(calls.Count("closesocket"), 2);
    server.Finished(1);
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

TEST_F(ProbeTest, ReadsTheHostAfreshAtEveryRun) {
    CallRecorder calls;
    LoopbackServer server(Play({}, calls));  // listens on 127.0.0.1 only
    TestServices services({{"discard", server.Port()}});

    SetProbeHost("127.0.0.2");
    ProbeDiscard(m_window.Hwnd());
    SetProbeHost("127.0.0.1");
    ProbeDiscard(m_window.Hwnd());

    EXPECT_EQ(m_window.Messages(), (std::vector<Posted>{Failure(Discard, WSAECONNREFUSED),
                                                        Sending(), Result(Discard, 1)}));
}

TEST_F(ProbeTest, LoadsThePayloadAtEveryRun) {
    CallRecorder calls;
    LoopbackServer server(Play({}, calls));
    TestServices services({{"discard", server.Port()}});
    {
        // The text loads as empty: nothing is sent, and Discard still completes.
        ScopedStringRemoval removed(IDS_PROBE_PAYLOAD);
        ProbeDiscard(m_window.Hwnd());
    }
    ProbeDiscard(m_window.Hwnd());

    const std::vector<ServerRecord> records = server.Finished(2);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].received, "");
    EXPECT_EQ(records[1].received, kProbePayload);
}

// A single transfer that waits past the bound ends the probe with 10060, without shutdown.
TEST_F(ProbeTest, ASilentHostEndsTheProbeAtTheTransferBound) {
    ScopedTransferTimeLimit bound(std::chrono::milliseconds(200));
    CallRecorder calls;
    LoopbackServer server(Play({true, {}, false}, calls));
    TestServices services({{"echo", server.Port()}});
    const int descriptorsBefore = OpenDescriptorCount();

    ProbeEcho(m_window.Hwnd());

    EXPECT_EQ(m_window.Messages(), (std::vector<Posted>{Sending(), Failure(Echo, WSAETIMEDOUT)}));
    EXPECT_EQ(calls.Count("shutdown"), 0);
    EXPECT_EQ(calls.Count("closesocket"), 1);
    const std::vector<ServerRecord> records = server.Finished(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].ending, ClientEnding::Closed);
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

// The endings whose failure needs the peer or the descriptor to go at the right moment.
TEST_F(ProbeTest, AFailedShutdownIsReportedAndTheSocketStillClosed) {
    std::mutex lock;
    std::condition_variable changed;
    bool reset = false;
    // Once the client holds the whole echo, the server resets; the client goes on only when its
    // socket has taken the reset in.
    CallRecorder calls([&](std::string_view call, SOCKET s, std::intptr_t) {
        if (call != "recvfrom") {
            return;
        }
        std::unique_lock guard(lock);
        changed.wait_for(guard, std::chrono::seconds(10), [&] { return reset; });
        pollfd hangUp{static_cast<int>(s), 0, 0};
        ::poll(&hangUp, 1, 10'000);
    });
    LoopbackServer server([&](ServerSide& side) {
        side.Read(kProbePayload.size());
        side.Send(kProbePayload);
        calls.WaitForCount("recvfrom", 1);
        side.Reset();
        {
            std::lock_guard guard(lock);
            reset = true;
        }
        changed.notify_all();
    });
    TestServices services({{"echo", server.Port()}});
    const int descriptorsBefore = OpenDescriptorCount();

    ProbeEcho(m_window.Hwnd());

    EXPECT_EQ(m_window.Messages(),
              (std::vector<Posted>{Sending(), Receiving(), Failure(Echo, WSAENOTCONN)}));
    EXPECT_EQ(calls.Count("closesocket"), 1);
    server.Finished(1);
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

TEST_F(ProbeTest, AFailedCloseIsReportedAndNotRepeated) {
    // The descriptor goes behind the probe's back right after its shutdown.
    CallRecorder calls([](std::string_view call, SOCKET s, std::intptr_t) {
        if (call == "shutdown") {
            ::close(static_cast<int>(s));
        }
    });
    LoopbackServer server(Play({}, calls));
    TestServices services({{"discard", server.Port()}});

    ProbeDiscard(m_window.Hwnd());

    EXPECT_EQ(m_window.Messages(), (std::vector<Posted>{Sending(), Failure(Discard, WSAEBADF)}));
    EXPECT_EQ(calls.Count("closesocket"), 1);
}

}  // namespace
