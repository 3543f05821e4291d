// SPDX-License-Identifier: GPL-3.0-or-later
#include "probes/conversation.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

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

constexpr int kAddressLength = sizeof(sockaddr_in);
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
    explicit ProbeSocket(SOCKET s) : m_socket(s) {}
    ~ProbeSocket() {
        if (m_socket != INVALID_SOCKET) {
            closesocket(m_socket);
        }
    }
    ProbeSocket(const ProbeSocket&) = delete;
    ProbeSocket& operator=(const ProbeSocket&) = delete;

    SOCKET Get() const { return m_socket; }
    SOCKET Release() { return std::exchange(m_socket, INVALID_SOCKET); }

private:
    SOCKET m_socket;
};

const sockaddr* AsAddress(const sockaddr_in& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

// Bind, service lookup, host lookup and connect. False once a failure has been reported.
bool Connect(const Conversation& conversation, SOCKET s, sockaddr_in& server, Reporter& report) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = 0;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (winsock::bind(s, AsAddress(local), kAddressLength) == SOCKET_ERROR) {
        report.Failure();
        return false;
    }
    const servent* service =
        winsock::getservbyname(kTagServices[conversation.service].portLookupName, "tcp");
    if (service == nullptr) {
        report.Failure();
        return false;
    }
    const int port = service->s_port;

    // Read at every run, so a new host takes effect at the next probe.
    const CString host =
        AfxGetApp()->GetProfileString(kSectionProperties, kKeyDefaultHost, HostDefault().c_str());
    server.sin_family = AF_INET;
    server.sin_addr.s_addr = winsock::inet_addr(host.c_str());
    if (server.sin_addr.s_addr == INADDR_NONE) {
        const hostent* entry = winsock::gethostbyname(host.c_str());
        if (entry == nullptr) {
            report.Failure();
            return false;
        }
        std::memcpy(&server.sin_addr, entry->h_addr_list[0], sizeof server.sin_addr);
    }
    // Already in network order, as the database gives it.
    server.sin_port = static_cast<in_port_t>(port);

    report.ConnectStarting();
    if (winsock::connect(s, AsAddress(server), kAddressLength) == SOCKET_ERROR) {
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
int ReadReply(SOCKET s, char* buffer, int readAtMost, bool endsAtReset, const Reporter& report) {
    sockaddr_in sender{};
    int outstanding = readAtMost;
    char* position = buffer;
    int received;
    do {
        int senderLength = kAddressLength;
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
    Reporter report(conversation.service, hWndNotify);
    const SOCKET created = winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (created == INVALID_SOCKET) {
        report.Failure();
        return;
    }
    ProbeSocket probeSocket(created);
    sockaddr_in server{};
    if (!Connect(conversation, probeSocket.Get(), server, report)) {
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
                        AsAddress(server), kAddressLength) == SOCKET_ERROR) {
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
        received = ReadReply(probeSocket.Get(), buffer,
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
