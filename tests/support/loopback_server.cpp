// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// Runs scripted TCP servers on threads of their own. Serve accepts clients and Converse runs the
// script on each through a ServerSide, which reads, sends and fills a ServerRecord; finished
// records pass to the test's thread under m_lock. The destructor writes m_stopFd once and nothing
// reads it back, so it stays readable and ends every wait in WaitReadable, on whichever thread. A
// system call that fails during setup aborts the process with its reason.
[[noreturn]] void Fatal(const char* what) {
    std::perror(what);
    std::abort();
}

// With port 0 the kernel picks the port at bind, so it has to be asked for afterwards.
// sockaddr_storage has room for either family.
std::uint16_t BoundPort(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        Fatal("getsockname");
    }
    const in_port_t port = address.ss_family == AF_INET6
                               ? reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port
                               : reinterpret_cast<const sockaddr_in*>(&address)->sin_port;
    return ntohs(port);
}

int BindLoopback(std::uint16_t port = 0, const char* text = "127.0.0.1") {
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    const bool isIPv6 = ::inet_pton(AF_INET6, text, &v6.sin6_addr) == 1;
    if (!isIPv6 && ::inet_pton(AF_INET, text, &v4.sin_addr) != 1) {
        std::fprintf(stderr, "not an IPv4 or IPv6 address: %s\n", text);
        std::abort();
    }
    const int fd = ::socket(isIPv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        Fatal("socket");
    }
    // Lets a fixed port be bound again while connections of an earlier server linger in TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    int bound;
    if (isIPv6) {
        // "::" takes IPv6 clients alone, so that a test sees which family a client used.
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&v6), sizeof v6);
    } else {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&v4), sizeof v4);
    }
    if (bound != 0) {
        Fatal("bind");
    }
    return fd;
}

// True when fd is readable; false when the stop came first.
bool WaitReadable(int fd, int stopFd) {
    pollfd fds[] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            Fatal("poll");
        }
        // The stop wins when both are ready. A hang-up or error on fd alone also gives true, and
        // the call that follows on fd reports it.
        return (fds[1].revents & POLLIN) == 0;
    }
}

}  // namespace

ServerSide::ServerSide(int fd, int stopFd, ServerRecord& record)
    : m_fd(fd), m_stopFd(stopFd), m_record(record) {}

bool ServerSide::ReadSome() {
    if (m_ended) {
        return false;
    }
    if (!WaitReadable(m_fd, m_stopFd)) {
        // A stop leaves the record's ending untouched, since the client did not end the
        // conversation.
        m_ended = true;
        return false;
    }
    char buffer[4096];
    const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
    if (got > 0) {
        m_record.received.append(buffer, static_cast<std::size_t>(got));
        return true;
    }
    m_ended = true;
    // Zero bytes is the client's orderly close; any error counts as a reset.
    m_record.ending = got == 0 ? ClientEnding::Closed : ClientEnding::Reset;
    return false;
}

bool ServerSide::Read(std::size_t count) {
    // Counts on from what is already recorded, including any surplus. If Read(4) takes in 10 bytes
    // at once, the next Read(4) waits until there are 14.
    const std::size_t wanted = m_record.received.size() + count;
    while (m_record.received.size() < wanted) {
        if (!ReadSome()) {
            return false;
        }
    }
    return true;
}

void ServerSide::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished
        // client into an error instead of a SIGPIPE that would end the test process.
        const ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            return;  // the client has gone; what it saw is the test's to judge
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void ServerSide::CloseSending() {
    ::shutdown(m_fd, SHUT_WR);
}

void ServerSide::ReadUntilEnd() {
    while (ReadSome()) {
    }
}

void ServerSide::Reset() {
    // Lingering for zero seconds makes close drop unsent data and send a RST instead of a FIN.
    const linger abort{1, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(m_fd);
    // Finish then skips the descriptor, and m_ended keeps later reads from polling it.
    m_fd = -1;
    m_ended = true;
}

void ServerSide::CloseUnread(std::size_t count) {
    int waiting = 0;
    // Waits up to about 10 seconds for count bytes to arrive, without taking them from the socket.
    for (int i = 0; i < 10000; ++i) {
        if (::ioctl(m_fd, FIONREAD, &waiting) == 0 && static_cast<std::size_t>(waiting) >= count) {
            break;
        }
        ::usleep(1000);
    }
    std::string unread(static_cast<std::size_t>(std::max(waiting, 0)), '\0');
    // Peeking records the bytes but leaves them in the kernel; on Linux, closing a TCP socket with
    // unread data sends a reset.
    const ssize_t peeked = ::recv(m_fd, unread.data(), unread.size(), MSG_PEEK | MSG_DONTWAIT);
    m_record.received.append(unread.data(), peeked > 0 ? static_cast<std::size_t>(peeked) : 0);
    ::close(m_fd);
    m_fd = -1;
    m_ended = true;
}

void ServerSide::Finish() {
    // Reset and CloseUnread have already closed the descriptor. Otherwise this reads on until the
    // client ends or the server stops, so the record gets its ending.
    if (m_fd >= 0) {
        ReadUntilEnd();
        ::close(m_fd);
        m_fd = -1;
    }
}

LoopbackServer::LoopbackServer(Script script, Options options)
    : m_script(std::move(script)), m_concurrent(options.concurrent) {
    m_listener = BindLoopback(options.port, options.address);
    if (::listen(m_listener, 64) != 0) {
        Fatal("listen");
    }
    m_port = BoundPort(m_listener);
    m_stopFd = ::eventfd(0, EFD_CLOEXEC);
    if (m_stopFd < 0) {
        Fatal("eventfd");
    }
    // Started last: Serve uses both descriptors, and clients can already connect once the
    // constructor returns.
    m_thread = std::thread([this] { Serve(); });
}

LoopbackServer::~LoopbackServer() {
    const std::uint64_t one = 1;
    if (::write(m_stopFd, &one, sizeof one) != sizeof one) {
        Fatal("write");
    }
    // Only Serve adds conversations, so the list is stable once its thread has ended. The
    // descriptors are closed after every thread that polls them.
    m_thread.join();
    for (std::thread& conversation : m_conversations) {
        conversation.join();
    }
    ::close(m_listener);
    ::close(m_stopFd);
}

void LoopbackServer::Serve() {
    while (WaitReadable(m_listener, m_stopFd)) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        {
            std::lock_guard guard(m_lock);
            ++m_accepted;
        }
        if (m_concurrent) {
            m_conversations.emplace_back([this, fd] { Converse(fd); });
        } else {
            // The next client waits in the listen backlog until this conversation is finished.
            Converse(fd);
        }
    }
}

void LoopbackServer::Converse(int fd) {
    // Local to the conversation, so the script fills it without the lock; it is published only
    // when complete.
    ServerRecord record;
    record.accepted = std::chrono::steady_clock::now();
    ServerSide side(fd, m_stopFd, record);
    m_script(side);
    side.Finish();
    record.ended = std::chrono::steady_clock::now();
    {
        std::lock_guard guard(m_lock);
        m_finished.push_back(std::move(record));
    }
    m_finishedChanged.notify_all();
}

std::size_t LoopbackServer::Accepted() {
    std::lock_guard guard(m_lock);
    return m_accepted;
}

std::vector<ServerRecord> LoopbackServer::Finished(std::size_t count,
                                                   std::chrono::milliseconds limit) {
    std::unique_lock guard(m_lock);
    // When the limit passes, the result may hold fewer than count records; it may also hold more.
    // They stand in the order they finished, not the order they were accepted.
    m_finishedChanged.wait_for(guard, limit, [&] { return m_finished.size() >= count; });
    return m_finished;
}

std::uint16_t ServicePort(const char* service) {
    // s_port is in network byte order; an unknown service gives 0.
    const servent* entry = getservbyname(service, "tcp");
    return entry != nullptr ? ntohs(static_cast<std::uint16_t>(entry->s_port)) : 0;
}

void EchoPayload(ServerSide& side) {
    // Only the length is awaited: the reply is the constant payload, whatever the client sent.
    if (side.Read(kProbePayload.size())) {
        side.Send(kProbePayload);
    }
}

// Bound but not listening: the kernel refuses connections, and holding the socket keeps the port
// from being handed to another.
RefusingPort::RefusingPort() : m_fd(BindLoopback()), m_port(BoundPort(m_fd)) {}

RefusingPort::~RefusingPort() {
    ::close(m_fd);
}
