// SPDX-License-Identifier: GPL-3.0-or-later
// Service and host lookups that several threads make at once: each thread keeps its own result
// storage, and the system is asked through the reentrant _r calls. A failure is told as the
// resolver tells it: h_errno's HOST_NOT_FOUND, TRY_AGAIN, NO_RECOVERY or NO_DATA, or
// NETDB_INTERNAL with the errno that caused it.
#pragma once

#include <netdb.h>

struct LookupFailure {
    int hostError = 0;
    int errorNumber = 0;
};

// The service of that name or alias for proto (any protocol when null) in the system's
// database. Valid until the calling thread's next service lookup; null, with the failure, when
// there is none (NO_DATA) or the database cannot be read.
servent* LookupService(const char* name, const char* proto, LookupFailure* failure);

// The host's entry, with at least one address (NO_DATA when it has none). Valid until the
// calling thread's next host lookup. A name in the reserved domain "invalid" fails at once with
// HOST_NOT_FOUND, without asking a name server. Never interruptible.
hostent* LookupHost(const char* name, LookupFailure* failure);
