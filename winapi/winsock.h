// SPDX-License-Identifier: GPL-3.0-or-later
// Windows Sockets 1.1, blocking, over the POSIX sockets it was copied from.
//
// Naming scheme: the calls whose names POSIX also uses (socket, bind, connect, sendto, recvfrom,
// shutdown, getservbyname, gethostbyname, inet_addr) live in namespace winsock, so both sets can
// be used side by side; callers spell them winsock::connect(...). The structures and constants
// (sockaddr_in, sockaddr_in6, hostent, servent, AF_INET, AF_INET6, INADDR_ANY, INADDR_NONE, ...)
// are the POSIX ones, which Windows Sockets took over unchanged; the calls that take an address
// take either family's with its own length. Everything POSIX does not have keeps its Windows
// Sockets name at global scope (SOCKET, closesocket, WSAGetLastError, AfxSocketInit, ...).
//
// Every failing call leaves its Windows Sockets code for WSAGetLastError on the calling thread.
#pragma once

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "winapi/win_types.h"
#include "winapi/winsock_errors.h"

using SOCKET = std::uintptr_t;
inline constexpr SOCKET INVALID_SOCKET = ~SOCKET{0};
inline constexpr int SOCKET_ERROR = -1;

inline constexpr WORD WINSOCK_VERSION_1_1 = 0x0101;

struct WSADATA {
    WORD wVersion = 0;
    WORD wHighVersion = 0;
};

// Starts Windows Sockets at version 1.1 and sets SIGPIPE aside, so a peer that closes never ends
// the process. FALSE if that cannot be done.
BOOL AfxSocketInit(WSADATA* data = nullptr);
// Undoes one successful start; SOCKET_ERROR (WSANOTINITIALISED) with none left to undo.
int WSACleanup();

int WSAGetLastError();
void WSASetLastError(int error);

int closesocket(SOCKET s);

// A single send or receive that waits longer than this fails with WSAETIMEDOUT. Connecting keeps
// the stack's own time-out.
inline constexpr std::chrono::milliseconds kTransferTimeLimit{60'000};

namespace winsock {

// WSANOTINITIALISED before AfxSocketInit.
SOCKET socket(int af, int type, int protocol);
// Lets connect choose the local port of a bind to port 0 from the whole ephemeral range.
int bind(SOCKET s, const sockaddr* name, int namelen);
int connect(SOCKET s, const sockaddr* name, int namelen);
// On a connected stream socket the address plays no part.
int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen);
int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen);
int shutdown(SOCKET s, int how);

// The results live in storage of the calling thread, valid until its next lookup of that kind.
// A service that is not in the database fails with WSANO_DATA, as Windows does; a name in the
// reserved domain "invalid" fails at once with WSAHOST_NOT_FOUND, without asking a name server.
servent* getservbyname(const char* name, const char* proto);
hostent* gethostbyname(const char* name);
in_addr_t inet_addr(const char* cp);

}  // namespace winsock
