// SPDX-License-Identifier: GPL-3.0-or-later
// Service and host lookups that several threads make at once: each thread keeps its own result
// storage, and the system is asked through the reentrant _r calls. A failure is told as the
// resolver tells it: h_errno's HOST_NOT_FOUND, TRY_AGAIN, NO_RECOVERY or NO_DATA, or
// NETDB_INTERNAL with the errno that caused it.
#pragma once

#include <netdb.h>
#include <netinet/in.h>

struct LookupFailure {
    int hostError = 0;
    int errorNumber = 0;
};

// The service of that name or alias for proto (any protocol when null) in the system's
// database, /etc/services: the first such line. The file is read once, and again only when it
// has changed (system/file_watch.h), so a lookup is a read of a table. Valid until the calling
// thread's next service lookup; null, with the failure, when there is none (NO_DATA) or the
// database cannot be read (NO_RECOVERY).
servent* LookupService(const char* name, const char* proto, LookupFailure* failure);

// The host's entry, with at least one address (NO_DATA when it has none). Valid until the
// calling thread's next host lookup. A name in the reserved domain "invalid" fails at once with
// HOST_NOT_FOUND, without asking a name server. Never interruptible.
hostent* LookupHost(const char* name, LookupFailure* failure);

// Whether host is an IPv6 address in text, bare ("::1") or in brackets ("[::1]"), a zone such as
// "%eth0" included.
bool IsIPv6Literal(const char* host);

// The IPv6 address of host: the literal itself (IsIPv6Literal), or the first IPv6 address the
// system finds for a name; port 0. Failures are told as LookupHost tells them, NO_DATA for a name
// with addresses of another family only; a name in "invalid" fails at once. Never interruptible.
bool LookupHostIPv6(const char* host, sockaddr_in6* address, LookupFailure* failure);
