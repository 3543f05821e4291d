// SPDX-License-Identifier: GPL-3.0-or-later
// Tests only: the socket layer with a services file of a test's own, shorter bounds, a start that
// fails, and an observer of every call.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "winapi/winsock.h"

// A shorter bound for sockets connected while one lives.
class ScopedTransferTimeLimit {
public:
    explicit ScopedTransferTimeLimit(std::chrono::milliseconds limit);
    ~ScopedTransferTimeLimit();
    ScopedTransferTimeLimit(const ScopedTransferTimeLimit&) = delete;
    ScopedTransferTimeLimit& operator=(const ScopedTransferTimeLimit&) = delete;

private:
    std::chrono::milliseconds m_previous;
};

// AfxSocketInit fails while one lives.
class ScopedSocketInitFailure {
public:
    ScopedSocketInitFailure();
    ~ScopedSocketInitFailure();
    ScopedSocketInitFailure(const ScopedSocketInitFailure&) = delete;
    ScopedSocketInitFailure& operator=(const ScopedSocketInitFailure&) = delete;
};

// Told of every call above, on the calling thread, after it returns.
class SocketCallObserver {
public:
    virtual ~SocketCallObserver() = default;
    // result is the call's return value (for lookups: 0 or SOCKET_ERROR).
    virtual void OnSocketCall(std::string_view call, SOCKET s, std::intptr_t result) = 0;
};

// Once it is destroyed, no call of its observer is running or will run.
class ScopedSocketCallObserver {
public:
    explicit ScopedSocketCallObserver(SocketCallObserver* observer);
    ~ScopedSocketCallObserver();
    ScopedSocketCallObserver(const ScopedSocketCallObserver&) = delete;
    ScopedSocketCallObserver& operator=(const ScopedSocketCallObserver&) = delete;

private:
    SocketCallObserver* m_previous;
};
