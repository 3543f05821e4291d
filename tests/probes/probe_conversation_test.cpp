// SPDX-License-Identifier: GPL-3.0-or-later
// The six probes against loopback servers that play the services, well and badly: the messages
// each posts, what the server saw, and that the socket is closed once on every path.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <optional>
#include <string_view>

#include "probes/probe_messages.h"
#include "probes/probes.h"
#include "res/resource.h"
#include "services/tag_services.h"
#include "tests/probes/probe_harness.h"
#include "tests/support/loopback_server.h"
#include "tests/support/per_service.h"
#include "tests/support/settings_file.h"
#include "winapi/string_table.h"
#include "winapi/string_table_testing.h"
#include "winapi/win_app.h"
#include "winapi/winsock_testing.h"

namespace {

// These two lines lie on either side of the 32 bytes at which the daytime probe stops reading:
// after the 26-byte line it reads again and meets the end, while the 40-byte line fills its first
// read.
constexpr std::string_view kDaytime26 = "Mon Jan  1 00:00:00 2024\r\n";
constexpr std::string_view kDaytime40 = "Monday, January 1, 2024 00:00:00 UTC+1\r\n";
// The read lengths in the case table rest on these sizes, so editing a line to another length
// stops the build here instead of puzzling whoever reads a failed case.
static_assert(kDaytime26.size() == 26 && kDaytime40.size() == 40);

using Probe = void (*)(HWND);
// Indexed by service number, as in kProbes[c.service], so the order must stay that of the service
// numbers. With two entries swapped, a test would run one service's probe while only the other's
// port is registered.
constexpr auto kProbes =
    PerService<Probe>({ProbeEcho, ProbeDiscard, ProbeFtp, ProbeTelnet, ProbeSmtp, ProbeTimeServer});

// The tests register their server's port under this name, which is how a probe comes to a port
// chosen at run time. It also serves as the suffix of some test names.
const char* PortName(int service) {
    return kTagServices[service].portLookupName;
}

// What the server does on each connection, before it reads on to the client's end.
struct ServerPlay {
    // For a server that answers what it was sent. Left false, the pieces go out without waiting
    // for the payload, as a greeting does.
    bool readPayloadFirst = false;
    // Each piece after the first is sent only once the client has read the one before, so that
    // every piece arrives as a read of its own.
    std::vector<std::string> pieces;
    // Ends the sending direction after the last piece, so that the probe's next read returns 0
    // instead of waiting.
    bool closeAfter = false;
};

// The play is copied into the script but the recorder is held by reference, so the recorder must
// outlive the server: declare it first in the test.
LoopbackServer::Script Play(ServerPlay play, CallRecorder& calls) {
    return [play, &calls](ServerSide& side) {
        // A client that goes before its whole payload has come gets no answer; the script just
        // ends.
        if (play.readPayloadFirst && !side.Read(kProbePayload.size())) {
            return;
        }
        for (std::size_t i = 0; i < play.pieces.size(); ++i) {
            // Piece i waits for i reads to be recorded. With pieces of 10, 12 and 10 bytes, the
            // second waits for one recvfrom and the third for two, so the probe's reads return 10,
            // 12, 10. Sent together they could arrive as a single read of 32. If the wait fails,
            // the remaining pieces are dropped.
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

// The ground the probe tests share: a numeric loopback host, so that no name lookup takes part
// unless a test stores another host, and a window that records what is posted.
class ProbeTest : public testing::Test {
protected:
    void SetUp() override { SetProbeHost("127.0.0.1"); }

    SocketsStarted m_sockets;
    // For tests that just compare the messages at the end. Those that must act at the moment of a
    // post make a recorder of their own with a callback.
    MessageRecorder m_window;
};

// One row plays a server and states all that can be observed of the probe against it. orderlyEnd
// is true in just those rows whose last message is a result of 1: a conversation that fails is
// closed without a shutdown.
struct ConversationCase {
    const char* name;
    TagService service;
    ServerPlay server;
    std::vector<Posted> expected;
    bool orderlyEnd;  // shutdown before the close
    // How the server saw the client go, where that is certain (an RST may follow unread data).
    std::optional<ClientEnding> serverSaw;
    // Shows how much a probe asks for: Echo and TimeServer stop at 32 bytes, Ftp at 4 and Smtp at
    // 3, whatever more the server sends. Empty means that no recvfrom was made.
    std::vector<std::intptr_t> reads;  // what each recvfrom returned, in order
};

// GoogleTest finds this by argument lookup and prints the case's name in a failure; without it the
// report would show the struct's raw bytes.
void PrintTo(const ConversationCase& c, std::ostream* out) {
    *out << c.name;
}

// Takes WithParamInterface rather than TestWithParam because ProbeTest already derives from
// testing::Test, which must not be a base twice.
class ProbeConversation : public ProbeTest, public testing::WithParamInterface<ConversationCase> {};

// What the socket looked like at two of the calls, seen from the calling thread.
struct SocketAtCalls {
    // Stays empty if bind is never seen or the address cannot be read, so the test can tell that
    // apart from an address of zeros.
    std::optional<sockaddr_in> boundTo;
    bool bothWaysShutAtShutdown = false;
};

// Called from the recorder while the descriptor is still open, so it asks the kernel about the
// real socket. The moment matters: once connected, the socket would have a definite local address
// and port, and nothing would show what bind had asked for.
void LookAtTheSocket(std::string_view call, SOCKET s, SocketAtCalls& seen) {
    const int fd = static_cast<int>(s);
    if (call == "bind") {
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
            seen.boundTo = local;
        }
    } else if (call == "shutdown") {
        // A socket shut in both directions polls as hung up.
        pollfd state{fd, 0, 0};
        // No events are requested because poll reports POLLHUP regardless, and the zero timeout
        // makes this a look and not a wait. Shutting only the sending direction would not raise it
        // while the server's side is still open.
        seen.bothWaysShutAtShutdown = ::poll(&state, 1, 0) == 1 && (state.revents & POLLHUP) != 0;
    }
}

// Runs one row from bind to close and checks it from three sides: the messages in the window, the
// socket calls recorded, and what the server received.
TEST_P(ProbeConversation, PostsItsMessagesSendsThePayloadAndClosesOnce) {
    const ConversationCase& c = GetParam();
    SocketAtCalls seen;
    CallRecorder calls(
        [&](std::string_view call, SOCKET s, std::intptr_t) { LookAtTheSocket(call, s, seen); });
    // -1 stands for no result message at all, which must not pass for a result posted with no
    // close before it.
    int closesBeforeResult = -1;
    // The callback runs as the message is posted, so the count it takes is of the closes made up
    // to then. That is the one way to see the order of the two, since the totals at the end are
    // alike in both orders.
    MessageRecorder window([&](const MSG& msg) {
        if (msg.message == WM_PROBE_RESULT) {
            closesBeforeResult = calls.Count("closesocket");
        }
    });
    LoopbackServer server(Play(c.server, calls));
    TestServices services({{PortName(c.service), server.Port()}});
    // Taken once the listener and the services are in place, so that their descriptors belong to
    // the baseline and just those of the conversation could make a difference.
    const int descriptorsBefore = OpenDescriptorCount();

    kProbes[c.service](window.Hwnd());

    const std::vector<Posted> messages = window.Messages();
    EXPECT_EQ(messages, c.expected);
    // A completed conversation posts after its close; every other posts before it.
    const bool completed = !messages.empty() && messages.back().lParam == 1;
    EXPECT_EQ(closesBeforeResult, completed ? 1 : 0);
    std::vector<std::intptr_t> reads;
    // Only the results of recvfrom are gathered, in call order; a final 0 is the server's end of
    // the connection, as in 10, 0 for an echo cut off after ten bytes.
    for (const CallRecorder::Call& call : calls.Calls()) {
        if (call.name == "recvfrom") {
            reads.push_back(call.result);
        }
    }
    EXPECT_EQ(reads, c.reads);
    // Bound to any local address, the port left to the stack.
    ASSERT_TRUE(seen.boundTo.has_value());
    EXPECT_EQ(seen.boundTo->sin_addr.s_addr, htonl(INADDR_ANY));
    EXPECT_EQ(seen.boundTo->sin_port, 0);
    // The flag is set at a shutdown call alone, so it stays false in the rows that close without
    // one.
    EXPECT_EQ(seen.bothWaysShutAtShutdown, c.orderlyEnd);
    // Waits for the server to be done with its connection. Its end lives in this same process, so
    // the descriptor count further down would be unsettled without this.
    const std::vector<ServerRecord> records = server.Finished(1);
    ASSERT_EQ(records.size(), 1u);
    // Holds even where the server speaks first or ends its sending at once, because it goes on
    // reading to the client's end after the script.
    EXPECT_EQ(records[0].received, kProbePayload);
    if (c.serverSaw) {
        EXPECT_EQ(records[0].ending, *c.serverSaw);
    }
    EXPECT_EQ(calls.Count("shutdown"), c.orderlyEnd ? 1 : 0);
    // Just one close in total, even where the result was posted before it: a second one could hit
    // a descriptor number that another thread has since been given.
    EXPECT_EQ(calls.Count("closesocket"), 1);
    EXPECT_EQ(calls.Count("gethostbyname"), 0);
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

// A recvfrom that returns, even with 0, is matched by one Receiving message in these rows. Telnet
// is the exception: it posts Receiving and completes without any recvfrom, leaving the server's
// bytes unread. An end of the connection too early gives Echo and Ftp a result of 0, while
// TimeServer still completes after its 26-byte line.
const ConversationCase kConversationCases[] = {
    {"EchoInOnePiece",
     Echo,
     {true, {std::string(kProbePayload)}, false},
     {Sending(), Receiving(), Result(Echo, 1)},
     true,
     ClientEnding::Closed,
     {32}},
    {"EchoInThreePieces",
     Echo,
     {true, {"012345abcd", "efghijklmnop", "qrstuvwxyz"}, false},
     {Sending(), Receiving(), Receiving(), Receiving(), Result(Echo, 1)},
     true,
     ClientEnding::Closed,
     {10, 12, 10}},
    {"EchoWithOneLetterInUpperCase",
     Echo,
     {true, {"012345abcdefghijKlmnopqrstuvwxyz"}, false},
     {Sending(), Receiving(), Result(Echo, 0)},
     false,
     ClientEnding::Closed,
     {32}},
    {"EchoTenBytesThenClose",
     Echo,
     {true, {"012345abcd"}, true},
     {Sending(), Receiving(), Receiving(), Result(Echo, 0)},
     false,
     ClientEnding::Closed,
     {10, 0}},
    {"EchoClosesAtOnce",
     Echo,
     {false, {}, true},
     {Sending(), Receiving(), Result(Echo, 0)},
     false,
     ClientEnding::Closed,
     {0}},
    {"EchoSendsMoreThanThePayload",
     Echo,
     {true, {std::string(kProbePayload) + "0123456789"}, false},
     {Sending(), Receiving(), Result(Echo, 1)},
     true,
     std::nullopt,
     {32}},

    {"DiscardTakesThePayload",
     Discard,
     {},
     {Sending(), Result(Discard, 1)},
     true,
     ClientEnding::Closed,
     {}},

    {"FtpReady",
     Ftp,
     {false, {"220 ready\r\n"}, false},
     {Sending(), Receiving(), Result(Ftp, 1)},
     true,
     std::nullopt,
     {4}},
    {"FtpReadyInTwoReads",
     Ftp,
     {false, {"2", "20 ready\r\n"}, false},
     {Sending(), Receiving(), Receiving(), Result(Ftp, 1)},
     true,
     std::nullopt,
     {1, 3}},
    {"FtpBusy",
     Ftp,
     {false, {"421 busy\r\n"}, false},
     {Sending(), Receiving(), Result(Ftp, 0)},
     false,
     std::nullopt,
     {4}},
    {"FtpTwoDigitsThenClose",
     Ftp,
     {false, {"22"}, true},
     {Sending(), Receiving(), Receiving(), Result(Ftp, 0)},
     false,
     ClientEnding::Closed,
     {2, 0}},

    {"TelnetNegotiatesAtOnce",
     Telnet,
     {false, {"\xff\xfd\x18\xff\xfd\x20\xff\xfd\x23"}, false},
     {Sending(), Receiving(), Result(Telnet, 1)},
     true,
     std::nullopt,
     {}},

    {"SmtpReady",
     Smtp,
     {false, {"220 ready\r\n"}, false},
     {Sending(), Receiving(), Result(Smtp, 1)},
     true,
     std::nullopt,
     {3}},
    {"SmtpMultiLineGreeting",
     Smtp,
     {false, {"220-mail.example.org greets you\r\n220 ready\r\n"}, false},
     {Sending(), Receiving(), Result(Smtp, 1)},
     true,
     std::nullopt,
     {3}},
    {"SmtpBusy",
     Smtp,
     {false, {"421 busy\r\n"}, false},
     {Sending(), Receiving(), Result(Smtp, 0)},
     false,
     std::nullopt,
     {3}},
    {"SmtpExactlyTheReplyCode",
     Smtp,
     {false, {"220"}, false},
     {Sending(), Receiving(), Result(Smtp, 1)},
     true,
     ClientEnding::Closed,
     {3}},

    {"DaytimeShortLine",
     TimeServer,
     {false, {std::string(kDaytime26)}, true},
     {Sending(), Receiving(), Receiving(), Result(TimeServer, 1)},
     true,
     ClientEnding::Closed,
     {26, 0}},
    {"DaytimeLongLine",
     TimeServer,
     {false, {std::string(kDaytime40)}, true},
     {Sending(), Receiving(), Result(TimeServer, 1)},
     true,
     std::nullopt,
     {32}},
};

// The case names become parts of test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Services, ProbeConversation, testing::ValuesIn(kConversationCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The parameter is the service number itself, so the same test covers the whole table of probes.
class ProbeWithoutListener : public ProbeTest, public testing::WithParamInterface<int> {};

// The failure is the sole message, with no Sending before it, so activity is not reported until a
// connection stands. The socket exists by then and must still be closed once.
TEST_P(ProbeWithoutListener, ReportsTheRefusedConnectAndNoActivity) {
    const int service = GetParam();
    CallRecorder calls;
    RefusingPort port;
    TestServices services({{PortName(service), port.Port()}});
    const int descriptorsBefore = OpenDescriptorCount();

    kProbes[service](m_window.Hwnd());

    EXPECT_EQ(m_window.Messages(), std::vector<Posted>{Failure(service, WSAECONNREFUSED)});
    EXPECT_EQ(calls.Count("closesocket"), 1);
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

// Range leaves out its upper bound, so this runs the numbers from 0 to kTagServiceCount - 1.
INSTANTIATE_TEST_SUITE_P(Services, ProbeWithoutListener, testing::Range(0, kTagServiceCount),
                         [](const auto& p) { return std::string(PortName(p.param)); });

// The opening steps: where the host and the port come from.
TEST_F(ProbeTest, UsesADottedAddressWithoutANameLookup) {
    CallRecorder calls;
    LoopbackServer server(Play({true, {std::string(kProbePayload)}, false}, calls));
    TestServices services({{"echo", server.Port()}});

    ProbeEcho(m_window.Hwnd());

    EXPECT_EQ(m_window.Messages().back(), Result(Echo, 1));
    // The result alone would be the same for a looked-up name; the two counts are what prove that
    // the address was parsed and the resolver left alone.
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

TEST_F(ProbeTest, WithNoHostStoredLooksUpTheDefaultHostLocalhost) {
    // SetUp has already stored a host, so the settings file must go for the probe to fall back on
    // its default. The one lookup below shows that the default is a name and not an address.
    RemoveSettingsFile(AfxGetApp()->ProfilePath());
    CallRecorder calls;
    LoopbackServer server(Play({true, {std::string(kProbePayload)}, false}, calls));
    TestServices services({{"echo", server.Port()}});

    ProbeEcho(m_window.Hwnd());

    EXPECT_EQ(m_window.Messages().back(), Result(Echo, 1));
    EXPECT_EQ(calls.Count("gethostbyname"), 1);
}

// The server is there and listening, so the failure can come only from the name; the top-level
// domain .invalid is reserved and never resolves.
TEST_F(ProbeTest, AHostThatDoesNotResolveEndsTheProbeBeforeConnecting) {
    SetProbeHost("no-such-host.invalid");
    CallRecorder calls;
    LoopbackServer server(Play({}, calls));
    TestServices services({{"discard", server.Port()}});
    const int descriptorsBefore = OpenDescriptorCount();

    ProbeDiscard(m_window.Hwnd());

    EXPECT_EQ(m_window.Messages(), std::vector<Posted>{Failure(Discard, WSAHOST_NOT_FOUND)});
    EXPECT_EQ(calls.Count("connect"), 0);
    // One close without any connect: the socket is created before the host is resolved, so this
    // early way out has to release it too.
    EXPECT_EQ(calls.Count("closesocket"), 1);
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

// Two probes run in turn in one process, to show that the first one's failure leaves nothing
// behind that hinders the second.
TEST_F(ProbeTest, AServiceMissingFromTheDatabaseFailsThatProbeAlone) {
    CallRecorder calls;
    LoopbackServer server(Play({true, {std::string(kProbePayload)}, false}, calls));
    TestServices services({{"echo", server.Port()}});  // no "ftp"
    const int descriptorsBefore = OpenDescriptorCount();

    ProbeFtp(m_window.Hwnd());
    ProbeEcho(m_window.Hwnd());

    EXPECT_EQ(m_window.Messages(), (std::vector<Posted>{Failure(Ftp, WSANO_DATA), Sending(),
                                                        Receiving(), Result(Echo, 1)}));
    // One close for each probe: Ftp, too, had its socket before it found that its port was
    // missing.
    EXPECT_EQ(calls.Count("closesocket"), 2);
    server.Finished(1);
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

// The same probe runs twice with the host changed in between. A host kept from the first run would
// have the second refused as well.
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
        // Run while the text is gone; it is back once the block ends, before the next run.
        ProbeDiscard(m_window.Hwnd());
    }
    ProbeDiscard(m_window.Hwnd());

    // The two records tell the runs apart. A payload kept from the first run would leave the
    // second one empty, and one loaded ahead of both would show up in the first.
    const std::vector<ServerRecord> records = server.Finished(2);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].received, "");
    EXPECT_EQ(records[1].received, kProbePayload);
}

// A single transfer that waits past the bound ends the probe with 10060, without shutdown.
TEST_F(ProbeTest, ASilentHostEndsTheProbeAtTheTransferBound) {
    ScopedTransferTimeLimit bound(std::chrono::milliseconds(200));
    CallRecorder calls;
    // The server takes the payload and then stays silent, so the send succeeds and it is the wait
    // for the answer that runs out.
    LoopbackServer server(Play({true, {}, false}, calls));
    TestServices services({{"echo", server.Port()}});
    const int descriptorsBefore = OpenDescriptorCount();

    ProbeEcho(m_window.Hwnd());

    // No Receiving here: that message follows a read that has returned, and this read never
    // brought anything.
    EXPECT_EQ(m_window.Messages(), (std::vector<Posted>{Sending(), Failure(Echo, WSAETIMEDOUT)}));
    EXPECT_EQ(calls.Count("shutdown"), 0);
    EXPECT_EQ(calls.Count("closesocket"), 1);
    const std::vector<ServerRecord> records = server.Finished(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].ending, ClientEnding::Closed);
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

// Servers that end the connection first. One that closes with our payload unread makes its
// kernel reset the connection, as a standard daytime server does.
void EchoThenReset(ServerSide& side) {
    // The payload is read first so that the whole answer is on its way before the reset; the probe
    // should lack nothing when the connection breaks.
    if (side.Read(kProbePayload.size())) {
        side.Send(kProbePayload);
        side.Reset();
    }
}
void TenBytesOfTheEchoThenReset(ServerSide& side) {
    if (side.Read(kProbePayload.size())) {
        // Ten of the 32 bytes leave the probe wanting 22 more, so its next read runs into the
        // reset.
        side.Send(kProbePayload.substr(0, 10));
        side.Reset();
    }
}
void DaytimeLineThenCloseUnread(ServerSide& side) {
    side.Send(kDaytime26);
    side.CloseUnread(kProbePayload.size());
}
void DaytimeLineAndEndThenCloseUnread(ServerSide& side) {
    side.Send(kDaytime26);
    // The orderly end goes out ahead of the reset, so the probe can read the line and then a 0:
    // reads of 26 and 0.
    side.CloseSending();
    side.CloseUnread(kProbePayload.size());
}
// Nothing is sent before the reset, so the probe's first read fails.
void CloseUnreadAtOnce(ServerSide& side) {
    side.CloseUnread(kProbePayload.size());
}
// Empty because the server reads on to the client's end by itself once a script returns.
void ReadOnly(ServerSide&) {}

// What the client does behind the probe's back before its shutdown.
enum class BeforeShutdown {
    Nothing,
    TakeInTheReset,  // after the given read, wait until the server's reset has come
    LoseTheSocket,   // after the send, the descriptor becomes a pipe's
};

struct EndingCase {
    const char* name;
    TagService service;
    void (*server)(ServerSide&);
    BeforeShutdown before;
    int afterRead;  // for TakeInTheReset: the recvfrom, counted from 1
    std::vector<Posted> expected;
    // Counts the calls, not their success: it is 1 also where the shutdown fails, and 0 where a
    // failed read ends the probe before it gets there.
    int shutdowns;
};

void PrintTo(const EndingCase& c, std::ostream* out) {
    *out << c.name;
}

class ProbeEnding : public ProbeTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(ProbeEnding, APeerThatHasEndedEndsACompletedConversationOnly) {
    const EndingCase& c = GetParam();
    int reads = 0;
    int pipeFds[2];
    // The pipe is opened before the baseline count and closed after the last one, so it has no
    // part in the comparison.
    ASSERT_EQ(::pipe(pipeFds), 0);
    // Runs on the probe's own thread between two of its calls, so whatever it does here is done
    // before the probe goes on.
    CallRecorder calls([&](std::string_view call, SOCKET s, std::intptr_t) {
        const int fd = static_cast<int>(s);
        // The reads are counted only in the cases that wait, since the tests before the increment
        // stop the evaluation. With afterRead 2 the first read passes and the second waits, for up
        // to ten seconds, until the connection is hung up.
        if (c.before == BeforeShutdown::TakeInTheReset && call == "recvfrom" &&
            ++reads == c.afterRead) {
            pollfd hangUp{fd, 0, 0};
            ::poll(&hangUp, 1, 10'000);
        } else if (c.before == BeforeShutdown::LoseTheSocket && call == "sendto") {
            ::dup2(pipeFds[0], fd);
        }
    });
    LoopbackServer server(c.server);
    TestServices services({{PortName(c.service), server.Port()}});
    const int descriptorsBefore = OpenDescriptorCount();

    kProbes[c.service](m_window.Hwnd());

    EXPECT_EQ(m_window.Messages(), c.expected);
    EXPECT_EQ(calls.Count("shutdown"), c.shutdowns);
    EXPECT_EQ(calls.Count("closesocket"), 1);
    server.Finished(1);
    // Holds for the swapped descriptor as well: dup2 closes the socket and puts the pipe under the
    // same number, so the number of open descriptors is unchanged until the probe closes it.
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

const EndingCase kEndingCases[] = {
    // Everything read: the shutdown finds the connection gone (10057), and that is its end.
    {"EchoWholeThenReset",
     Echo,
     EchoThenReset,
     BeforeShutdown::TakeInTheReset,
     1,
     {Sending(), Receiving(), Result(Echo, 1)},
     1},
    {"DaytimeLineAndEndThenReset",
     TimeServer,
     DaytimeLineAndEndThenCloseUnread,
     BeforeShutdown::TakeInTheReset,
     2,
     {Sending(), Receiving(), Receiving(), Result(TimeServer, 1)},
     1},
    // The line, then the reset in place of the end: the daytime conversation is complete.
    {"DaytimeLineThenReset",
     TimeServer,
     DaytimeLineThenCloseUnread,
     BeforeShutdown::Nothing,
     0,
     {Sending(), Receiving(), Result(TimeServer, 1)},
     1},
    // A reset before the probe has what it reads stays a failure (10054).
    {"DaytimeResetBeforeAnyLine",
     TimeServer,
     CloseUnreadAtOnce,
     BeforeShutdown::Nothing,
     0,
     {Sending(), Failure(TimeServer, WSAECONNRESET)},
     0},
    {"EchoCutShortByAReset",
     Echo,
     TenBytesOfTheEchoThenReset,
     BeforeShutdown::Nothing,
     0,
     {Sending(), Receiving(), Failure(Echo, WSAECONNRESET)},
     0},
    // Any other failure of the shutdown is reported, and the descriptor still closed.
    {"ShutdownOfWhatIsNoSocket",
     Discard,
     ReadOnly,
     BeforeShutdown::LoseTheSocket,
     0,
     {Sending(), Failure(Discard, WSAENOTSOCK)},
     1},
};

INSTANTIATE_TEST_SUITE_P(Endings, ProbeEnding, testing::ValuesIn(kEndingCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Where a probe posts PROBE_SENDING: before or after it loads the payload (seen by taking the text
// away the moment SENDING is posted), and before or after its send (seen with a send that fails).
struct SendingCase {
    TagService service;
    // True if the payload is in hand when Sending is posted; taking the text away at that moment
    // then no longer alters what is sent.
    bool loadedBeforeSending;
    bool beforeTheSend;
};

class ProbeSending : public ProbeTest, public testing::WithParamInterface<SendingCase> {};

// Two runs for each service, one for each question, because the first lets the send succeed and
// the second makes it fail.
TEST_P(ProbeSending, IsPostedAtItsPlaceAmongLoadingAndSending) {
    const SendingCase& c = GetParam();
    {
        // Empty until Sending is posted, then holds the removal to the end of the block. It stands
        // outside the callback so that the text is still gone when the probe comes to load it.
        std::optional<ScopedStringRemoval> removed;
        MessageRecorder window([&](const MSG& msg) {
            if (msg.message == WM_PROBE_ACTIVITY && msg.wParam == PROBE_SENDING) {
                removed.emplace(IDS_PROBE_PAYLOAD);
            }
        });
        // Greets and ends, so that every probe comes to its end.
        LoopbackServer server([](ServerSide& side) {
            side.Send("220 ready\r\n");
            side.CloseSending();
        });
        TestServices services({{PortName(c.service), server.Port()}});
        kProbes[c.service](window.Hwnd());
        const std::vector<ServerRecord> records = server.Finished(1);
        ASSERT_EQ(records.size(), 1u);
        // The probe's verdict is of no interest here. The server's record alone answers: the
        // payload if it was loaded before Sending, nothing if it was loaded after.
        EXPECT_EQ(records[0].received, c.loadedBeforeSending ? kProbePayload : "");
    }
    {
        // Shut for sending behind the probe's back, the connection refuses the send.
        CallRecorder calls([](std::string_view call, SOCKET s, std::intptr_t) {
            if (call == "connect") {
                ::shutdown(static_cast<int>(s), SHUT_WR);
            }
        });
        MessageRecorder window;
        LoopbackServer server(ReadOnly);
        TestServices services({{PortName(c.service), server.Port()}});
        kProbes[c.service](window.Hwnd());
        std::vector<Posted> expected;
        // A probe that posts Sending after its send never gets there when the send fails, so the
        // failure stands alone.
        if (c.beforeTheSend) {
            expected.push_back(Sending());
        }
        expected.push_back(Failure(c.service, WSAECONNRESET));
        EXPECT_EQ(window.Messages(), expected);
    }
}

// Three orders come out of the two flags: Discard posts, loads and sends; Telnet loads, posts and
// sends; the other four load, send and then post.
const SendingCase kSendingCases[] = {
    {Echo, true, false},  {Discard, false, true}, {Ftp, true, false},
    {Telnet, true, true}, {Smtp, true, false},    {TimeServer, true, false},
};

INSTANTIATE_TEST_SUITE_P(Services, ProbeSending, testing::ValuesIn(kSendingCases),
                         [](const auto& p) { return std::string(PortName(p.param.service)); });

TEST_F(ProbeTest, AFailedCloseIsReportedAndNotRepeated) {
    // The descriptor goes behind the probe's back right after its shutdown.
    CallRecorder calls([](std::string_view call, SOCKET s, std::intptr_t) {
        // Done after the shutdown has returned, so the close is the first call to meet the missing
        // descriptor.
        if (call == "shutdown") {
            ::close(static_cast<int>(s));
        }
    });
    LoopbackServer server(Play({}, calls));
    TestServices services({{"discard", server.Port()}});

    ProbeDiscard(m_window.Hwnd());

    // The failure takes the place of the result of 1, which is possible because a completed
    // conversation posts only after its close.
    EXPECT_EQ(m_window.Messages(), (std::vector<Posted>{Sending(), Failure(Discard, WSAEBADF)}));
    EXPECT_EQ(calls.Count("closesocket"), 1);
}

}  // namespace
