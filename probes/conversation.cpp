// SPDX-License-Identifier: GPL-3.0-or-later
#include "probes/conversation.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string_view>
#include <utility>

#include "probes/host_address.h"
#include "probes/probe_messages.h"
#include "probes/response_times.h"
#include "res/resource.h"
#include "settings/profile_keys.h"
#include "winapi/post_message.h"
#include "winapi/string_table.h"
#include "winapi/win_app.h"
#include "winapi/winsock.h"

namespace {

constexpr auto kConversations = std::to_array<Conversation>({
    {Echo, SendingNotice::AfterSend, false, kPayloadLength, kWholeReply, ExpectedReply::Payload},
    {Discard, SendingNotice::BeforePayload, false, 0, 0, ExpectedReply::Anything},
    // The fourth byte, the one after the reply code, is read and then dropped.
    {Ftp, SendingNotice::AfterSend, false, 4, 3, ExpectedReply::ReadyGreeting},
    // Whatever the server opens with (option negotiation, a prompt) stays unread.
    {Telnet, SendingNotice::BeforeSend, true, 0, 0, ExpectedReply::Anything},
    {Smtp, SendingNotice::AfterSend, false, 3, 3, ExpectedReply::ReadyGreeting},
    {TimeServer, SendingNotice::AfterSend, false, kPayloadLength, 0, ExpectedReply::Anything},
});

static_assert(kConversations.size() == kTagServiceCount);
static_assert([] {
    for (std::size_t i = 0; i < kConversations.size(); ++i) {
        if (kConversations[i].service != static_cast<int>(i)) {
            return false;
        }
    }
    return true;
}());

constexpr int kShutdownBoth = 2;
constexpr std::size_t kReceiveBufferSize = 1024;
constexpr std::string_view kReadyReplyCode = "220";

class Reporter {
public:
    Reporter(TagService service, HWND hWndNotify) : m_service(service), m_hWnd(hWndNotify) {}

    void Activity(WPARAM what) const { PostMessage(m_hWnd, WM_PROBE_ACTIVITY, what, 0); }
    // The conversation's time runs from here to its result.
    void ConnectStarting() { m_connectStart = Clock::now(); }
    void Result(LPARAM lParam) const {
        std::optional<ResponseTime> time;
        if (m_connectStart) {
            time = std::chrono::duration_cast<ResponseTime>(Clock::now() - *m_connectStart);
        }
        RecordResponseTime(m_service, time);
        PostMessage(m_hWnd, WM_PROBE_RESULT, m_service, lParam);
    }
    // Takes the code of the call that has just failed.
    void Failure() const { Result(MAKELPARAM(0, static_cast<WORD>(WSAGetLastError()))); }

private:
    using Clock = std::chrono::steady_clock;
    TagService m_service;
    HWND m_hWnd;
    std::optional<Clock::time_point> m_connectStart;
};

// Closes the socket when the probe leaves it behind; the orderly ending takes it back first and
// closes it itself, since that close is a step whose failure is reported.
class ProbeSocket {
public:
    ProbeSocket() = default;
    ~ProbeSocket() { Replace(INVALID_SOCKET); }
    ProbeSocket(const ProbeSocket&) = delete;
    ProbeSocket& operator=(const ProbeSocket&) = delete;

    SOCKET Get() const { return m_socket; }
    SOCKET Release() { return std::exchange(m_socket, INVALID_SOCKET); }
    // Closes the socket held, if any; its close is not looked at.
    void Replace(SOCKET s) {
        if (m_socket != INVALID_SOCKET) {
            closesocket(m_socket);
        }
        m_socket = s;
    }

private:
    SOCKET m_socket = INVALID_SOCKET;
};

// A TCP socket of the family, bound to any local address and a port the stack picks. False once a
// failure has been reported.
bool OpenBound(int family, ProbeSocket& probeSocket, const Reporter& report) {
    const SOCKET s = winsock::socket(family, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        report.Failure();
        return false;
    }
    probeSocket.Replace(s);
    const SocketAddress local = SocketAddress::AnyLocal(family);
    if (winsock::bind(s, local.Get(), local.Length()) == SOCKET_ERROR) {
        report.Failure();
        return false;
    }
    return true;
}

// Socket, bind, service lookup, host lookup and connect. False once a failure has been reported.
bool Connect(const Conversation& conversation, const CString& host, int addressFamily,
             ProbeSocket& probeSocket, std::optional<SocketAddress>& server, Reporter& report) {
    const int socketFamily = FirstSocketFamily(host, addressFamily);
    if (!OpenBound(socketFamily, probeSocket, report)) {
        return false;
    }
    const servent* service =
        winsock::getservbyname(kTagServices[conversation.service].portLookupName, "tcp");
    if (service == nullptr) {
        report.Failure();
        return false;
    }
    const int port = service->s_port;

    server = FindHostAddress(host, addressFamily, socketFamily);
    if (!server) {
        report.Failure();
        return false;
    }
    // A name found only for IPv6: the socket opened for IPv4 cannot reach it.
    if (server->Family() != socketFamily && !OpenBound(server->Family(), probeSocket, report)) {
        return false;
    }
    // Already in network order, as the database gives it.
    server->SetPort(static_cast<in_port_t>(port));

    report.ConnectStarting();
    if (winsock::connect(probeSocket.Get(), server->Get(), server->Length()) == SOCKET_ERROR) {
        report.Failure();
        return false;
    }
    return true;
}

// A peer that has already ended the connection: it reset it, or it is gone before our shutdown.
bool PeerHasEnded(int error) {
    return error == WSAECONNRESET || error == WSAENOTCONN;
}

// Reads until readAtMost bytes have arrived or the host has closed. A reply that is not looked at
// also ends with a reset after its first bytes: a daytime server closes without reading what we
// sent, and its kernel answers that with a reset. The count read, or -1 once a failure has been
// reported.
int ReadReply(SOCKET s, int addressLength, char* buffer, int readAtMost, bool endsAtReset,
              const Reporter& report) {
    sockaddr_storage sender{};
    int outstanding = readAtMost;
    char* position = buffer;
    int received;
    do {
        int senderLength = addressLength;
        received = winsock::recvfrom(s, position, outstanding, 0,
                                     reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (received == SOCKET_ERROR) {
            if (endsAtReset && position != buffer && WSAGetLastError() == WSAECONNRESET) {
                break;
            }
            report.Failure();
            return -1;
        }
        report.Activity(PROBE_RECEIVING);
        position += received;
        outstanding -= received;
    } while (outstanding > 0 && received > 0);
    return static_cast<int>(position - buffer);
}

bool IsExpected(const Conversation& conversation, std::string_view reply,
                std::string_view payload) {
    reply = reply.substr(0, std::min(reply.size(), conversation.comparedBytes));
    switch (conversation.expected) {
        case ExpectedReply::Anything:
            return true;
        case ExpectedReply::Payload:
            return reply == payload;
        case ExpectedReply::ReadyGreeting:
            return reply == kReadyReplyCode;
    }
    return false;
}

}  // namespace

const Conversation& ConversationOf(TagService service) {
    return kConversations[service];
}

void RunConversation(const Conversation& conversation, HWND hWndNotify) {
    // Read at every run, so a new host takes effect at the next probe.
    RunConversation(
        conversation, hWndNotify,
        AfxGetApp()->GetProfileString(kSectionProperties, kKeyDefaultHost, HostDefault().c_str()));
}

void RunConversation(const Conversation& conversation, HWND hWndNotify, const CString& host) {
    Reporter report(conversation.service, hWndNotify);
    const int addressFamily = static_cast<int>(
        AfxGetApp()->GetProfileInt(kSectionProperties, kKeyAddressFamily, kAddressFamilyDefault));
    ProbeSocket probeSocket;
    std::optional<SocketAddress> server;
    if (!Connect(conversation, host, addressFamily, probeSocket, server, report)) {
        return;
    }

    if (conversation.sendingNotice == SendingNotice::BeforePayload) {
        report.Activity(PROBE_SENDING);
    }
    const CString payload = LoadString(IDS_PROBE_PAYLOAD);
    if (conversation.sendingNotice == SendingNotice::BeforeSend) {
        report.Activity(PROBE_SENDING);
    }
    if (winsock::sendto(probeSocket.Get(), payload.data(), static_cast<int>(payload.size()), 0,
                        server->Get(), server->Length()) == SOCKET_ERROR) {
        report.Failure();
        return;
    }
    if (conversation.sendingNotice == SendingNotice::AfterSend) {
        report.Activity(PROBE_SENDING);
    }
    if (conversation.receivingWithoutRead) {
        report.Activity(PROBE_RECEIVING);
    }

    char buffer[kReceiveBufferSize] = {};
    int received = 0;
    if (conversation.readAtMost != 0) {
        const std::size_t limit = conversation.readAtMost == kPayloadLength
                                      ? payload.size()
                                      : static_cast<std::size_t>(conversation.readAtMost);
        received = ReadReply(probeSocket.Get(), server->Length(), buffer,
                             static_cast<int>(std::min(limit, kReceiveBufferSize)),
                             conversation.expected == ExpectedReply::Anything, report);
        if (received < 0) {
            return;
        }
    }
    if (!IsExpected(conversation, std::string_view(buffer, static_cast<std::size_t>(received)),
                    payload)) {
        // The host answered, but not as it should: no orderly ending.
        report.Result(0);
        return;
    }

    // Everything has been read: a peer that has ended the connection by now has ended a
    // completed conversation.
    if (winsock::shutdown(probeSocket.Get(), kShutdownBoth) == SOCKET_ERROR &&
        !PeerHasEnded(WSAGetLastError())) {
        report.Failure();
        return;
    }
    if (closesocket(probeSocket.Release()) == SOCKET_ERROR) {
        report.Failure();
        return;
    }
    report.Result(1);
}
