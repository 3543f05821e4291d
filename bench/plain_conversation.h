// SPDX-License-Identifier: GPL-3.0-or-later
// The reference the program is measured against: the socket calls of one probe, with nothing
// around them.
#pragma once

#include <cstdint>

#include "probes/conversation.h"
#include "tests/support/loopback_server.h"

// The probe's calls on the system's interface, with its table's reads, against 127.0.0.1:port;
// the service is still looked up, for its cost. True when every call succeeded.
bool PlainConversation(const Conversation& conversation, std::uint16_t port);

// A server's side that plays the service well, so that every conversation completes.
LoopbackServer::Script WellPlayedServer(TagService service);
