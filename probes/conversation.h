// SPDX-License-Identifier: GPL-3.0-or-later
// The conversation engine behind the six probes. Every probe opens the same way (socket, bind,
// service lookup, host lookup, connect), sends the payload, may read and compare an answer, and
// ends by the same rules; its entry in the table says where it differs. The port it looks up is
// its service's (services/tag_services.h).
#pragma once

#include <cstddef>

#include "services/tag_services.h"
#include "winapi/string_table.h"
#include "winapi/win_types.h"

// Where PROBE_SENDING is posted, relative to loading and sending the payload.
enum class SendingNotice {
    BeforePayload,
    BeforeSend,
    AfterSend,
};

// What the bytes read must be for the conversation to count as completed.
enum class ExpectedReply {
    Anything,
    Payload,
    ReadyGreeting,  // "220", the reply code of a server ready for a new user
};

// readAtMost: 0 reads nothing; kPayloadLength reads at most as many bytes as were sent.
inline constexpr int kPayloadLength = -1;
// comparedBytes: kWholeReply compares every byte read.
inline constexpr std::size_t kWholeReply = static_cast<std::size_t>(-1);

struct Conversation {
    TagService service;
    SendingNotice sendingNotice;
    bool receivingWithoutRead;  // PROBE_RECEIVING after the send although nothing is read
    int readAtMost;
    std::size_t comparedBytes;  // the first bytes of those read that are compared
    ExpectedReply expected;
};

const Conversation& ConversationOf(TagService service);

// Holds one conversation with the host in the profile; posts its activity messages and exactly
// one WM_PROBE_RESULT, and closes its socket once on every path.
void RunConversation(const Conversation& conversation, HWND hWndNotify);
// The same with the host given.
void RunConversation(const Conversation& conversation, HWND hWndNotify, const CString& host);
