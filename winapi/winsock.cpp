// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/winsock.h"

#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <mutex>

#include "winapi/win_thread.h"
#include "winapi/winsock_call_trace.h"
#include "winapi/winsock_testing.h"

namespace {

thread_local int t_lastError = 0;

std::atomic<int> g_startCount{0};
std::atomic<bool> g_initFails{false};
std::atomic<std::int64_t> g_transferLimitMs{kTransferTimeLimit.count()};

std::mutex g_observerLock;
std::atomic<SocketCallObserver*> g_observer{nullptr};

int FailWith(int error) {
    t_lastError = error;
    return SOCKET_ERROR;
}

int FailWithErrno(int errorNumber) {
    return FailWith(WinsockErrorFromErrno(errorNumber));
}

// A handle that cannot be a descriptor gives -1, which every call refuses with EBADF.
int Descriptor(SOCKET s) {
    return s <= static_cast<SOCKET>(INT_MAX) ? static_cast<int>(s) : -1;
}

// A signal interrupts the system's call, never a Windows Sockets one: an interrupted connect goes
// on in the background, so wait for it to finish and take its outcome.
int FinishInterruptedConnect(int fd) {
    pollfd wanted{fd, POLLOUT, 0};
    int ready;
    do {
        InterruptibleCall call;
        ready = ::poll(&wanted, 1, -1);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        return errno;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        return errno;
    }
    return error;
}

int BoundTransfers(int fd) {
    const std::int64_t ms = g_transferLimitMs.load();
    const timeval limit{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>(ms % 1000 * 1000)};
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) {
        return errno;
    }
    return 0;
}

// On a blocking socket the only wait that ends without data is the transfer bound.
int TransferFailure(int errorNumber) {
    return errorNumber == EAGAIN ? FailWith(WSAETIMEDOUT) : FailWithErrno(errorNumber);
}

}  // namespace

void TraceSocketCall(std::string_view call, std::uintptr_t s, std::intptr_t result) {
    if (g_observer.load(std::memory_order_acquire) == nullptr) {
        return;
    }
    std::lock_guard guard(g_observerLock);
    if (SocketCallObserver* observer = g_observer.load(std::memory_order_relaxed)) {
        observer->OnSocketCall(call, s, result);
    }
}

BOOL AfxSocketInit(WSADATA* data) {
    if (g_initFails.load()) {
        return FALSE;
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (::sigaction(SIGPIPE, &ignore, nullptr) != 0) {
        return FALSE;
    }
    ++g_startCount;
    if (data != nullptr) {
        data->wVersion = WINSOCK_VERSION_1_1;
        data->wHighVersion = WINSOCK_VERSION_1_1;
    }
    return TRUE;
}

int WSACleanup() {
    int count = g_startCount.load();
    do {
        if (count == 0) {
            return FailWith(WSANOTINITIALISED);
        }
    } while (!g_startCount.compare_exchange_weak(count, count - 1));
    return 0;
}

int WSAGetLastError() {
    return t_lastError;
}

void WSASetLastError(int error) {
    t_lastError = error;
}

int closesocket(SOCKET s) {
    // Linux releases the descriptor even when close reports EINTR.
    int result = 0;
    if (::close(Descriptor(s)) != 0 && errno != EINTR) {
        result = FailWithErrno(errno);
    }
    TraceSocketCall("closesocket", s, result);
    return result;
}

namespace winsock {

SOCKET socket(int af, int type, int protocol) {
    SOCKET s = INVALID_SOCKET;
    if (g_startCount.load() == 0) {
        FailWith(WSANOTINITIALISED);
    } else if (const int fd = ::socket(af, type | SOCK_CLOEXEC, protocol); fd < 0) {
        FailWithErrno(errno);
    } else {
        s = static_cast<SOCKET>(fd);
    }
    TraceSocketCall("socket", s, s == INVALID_SOCKET ? SOCKET_ERROR : 0);
    return s;
}

int bind(SOCKET s, const sockaddr* name, int namelen) {
    const int fd = Descriptor(s);
    // Without this a bind to port 0 takes its port from only half the ephemeral range and keeps
    // it apart for the socket alone; with it the port is chosen at connect, shared by destination.
    // IPv4 and IPv6 sockets take it; other kinds refuse it, having nothing to do with it.
    const int noPort = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &noPort, sizeof noPort);
    int result = 0;
    if (::bind(fd, name, static_cast<socklen_t>(namelen)) != 0) {
        result = FailWithErrno(errno);
    }
    TraceSocketCall("bind", s, result);
    return result;
}

int connect(SOCKET s, const sockaddr* name, int namelen) {
    const int fd = Descriptor(s);
    int error = 0;
    {
        InterruptibleCall call;
        if (::connect(fd, name, static_cast<socklen_t>(namelen)) != 0) {
            error = errno;
        }
    }
    if (error == EINTR) {
        error = FinishInterruptedConnect(fd);
    }
    // Bounded only now: on Linux the send bound would also cut the stack's connect time-out short.
    if (error == 0) {
        error = BoundTransfers(fd);
    }
    const int result = error == 0 ? 0 : FailWithErrno(error);
    TraceSocketCall("connect", s, result);
    return result;
}

int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen) {
    const int fd = Descriptor(s);
    ssize_t sent;
    do {
        InterruptibleCall call;
        sent = ::sendto(fd, buf, static_cast<size_t>(len), flags | MSG_NOSIGNAL, to,
                        static_cast<socklen_t>(tolen));
    } while (sent < 0 && errno == EINTR);
    const int result = sent < 0 ? TransferFailure(errno) : static_cast<int>(sent);
    TraceSocketCall("sendto", s, result);
    return result;
}

int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen) {
    const int fd = Descriptor(s);
    socklen_t fromLength = fromlen != nullptr ? static_cast<socklen_t>(*fromlen) : 0;
    ssize_t received;
    do {
        InterruptibleCall call;
        received = ::recvfrom(fd, buf, static_cast<size_t>(len), flags, from,
                              fromlen != nullptr ? &fromLength : nullptr);
    } while (received < 0 && errno == EINTR);
    int result;
    if (received < 0) {
        result = TransferFailure(errno);
    } else {
        result = static_cast<int>(received);
        if (fromlen != nullptr) {
            *fromlen = static_cast<int>(fromLength);
        }
    }
    TraceSocketCall("recvfrom", s, result);
    return result;
}

int shutdown(SOCKET s, int how) {
    int result = 0;
    if (::shutdown(Descriptor(s), how) != 0) {
        result = FailWithErrno(errno);
    }
    TraceSocketCall("shutdown", s, result);
    return result;
}

}  // namespace winsock

ScopedTransferTimeLimit::ScopedTransferTimeLimit(std::chrono::milliseconds limit)
    : m_previous(g_transferLimitMs.exchange(limit.count())) {}

ScopedTransferTimeLimit::~ScopedTransferTimeLimit() {
    g_transferLimitMs = m_previous.count();
}

ScopedSocketInitFailure::ScopedSocketInitFailure() {
    g_initFails = true;
}

ScopedSocketInitFailure::~ScopedSocketInitFailure() {
    g_initFails = false;
}

ScopedSocketCallObserver::ScopedSocketCallObserver(SocketCallObserver* observer) {
    std::lock_guard guard(g_observerLock);
    m_previous = g_observer.exchange(observer);
}

ScopedSocketCallObserver::~ScopedSocketCallObserver() {
    std::lock_guard guard(g_observerLock);
    g_observer = m_previous;
}
