// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/odd_servers.h"

// Scripts for a ServerSide that give unusual replies, some after the whole payload has come and
// others as soon as the client connects.
void EchoInUpperCase(ServerSide& side) {
    if (side.Read(kProbePayload.size())) {
        side.Send("012345ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    }
}

void ResetAfterReading(ServerSide& side) {
    if (side.Read(kProbePayload.size())) {
        side.Reset();
    }
}

void BusyGreeting(ServerSide& side) {
    side.Send("421 busy\r\n");
}

void NegotiateOptions(ServerSide& side) {
    // None of the nine bytes is zero, so the literal converts to a string_view at full length.
    side.Send("\xff\xfd\x18\xff\xfd\x20\xff\xfb\x01");
}

void MultiLineGreeting(ServerSide& side) {
    side.Send("220-first line\r\n220 second line\r\n");
}

void LongDaytime(ServerSide& side) {
    side.Send("Friday, December 18, 2026 12:00:00-UTC\r\n");
    side.CloseSending();
}
