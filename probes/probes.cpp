// SPDX-License-Identifier: GPL-3.0-or-later
#include "probes/probes.h"

#include "probes/conversation.h"

// Gives each service a named function that looks up its conversation and runs it on the calling
// thread. The worker loop in probe_worker.cpp makes the same two calls itself, without passing
// through here.
void ProbeEcho(HWND hWndNotify) {
    RunConversation(ConversationOf(Echo), hWndNotify);
}

void ProbeDiscard(HWND hWndNotify) {
    RunConversation(ConversationOf(Discard), hWndNotify);
}

void ProbeFtp(HWND hWndNotify) {
    RunConversation(ConversationOf(Ftp), hWndNotify);
}

void ProbeTelnet(HWND hWndNotify) {
    RunConversation(ConversationOf(Telnet), hWndNotify);
}

void ProbeSmtp(HWND hWndNotify) {
    RunConversation(ConversationOf(Smtp), hWndNotify);
}

void ProbeTimeServer(HWND hWndNotify) {
    RunConversation(ConversationOf(TimeServer), hWndNotify);
}
