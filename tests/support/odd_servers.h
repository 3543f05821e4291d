// SPDX-License-Identifier: GPL-3.0-or-later
// Servers that answer oddly, one per service, as real ones sometimes do: each conversation still
// takes the probe's payload, but what comes back is not the textbook answer.
#pragma once

#include "tests/support/loopback_server.h"

// Echo: the payload back in capitals.
void EchoInUpperCase(ServerSide& side);
// Discard: a reset once the payload has come.
void ResetAfterReading(ServerSide& side);
// FTP: "421 busy", not ready.
void BusyGreeting(ServerSide& side);
// Telnet: option negotiation at once.
void NegotiateOptions(ServerSide& side);
// SMTP: a multi-line greeting, "220-" first.
void MultiLineGreeting(ServerSide& side);
// Daytime: a line longer than the probe reads, then the close.
void LongDaytime(ServerSide& side);
