// SPDX-License-Identifier: GPL-3.0-or-later
// The plain conversations with nothing around them but the hand-offs the program's design makes:
// a main thread that wakes at each tick of a period and wakes one worker thread per
// conversation, each worker running its plain conversation and waking the main thread back when
// it is done. What is left of the program's cost above this is its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/plain_conversation.h"

struct HandedOffConversation {
    const Conversation* conversation;
    std::uint16_t port;
};

struct HandedOffFigures {
    long passes = 0;
    std::uint64_t cpuNs = 0;  // of the main thread and every worker, over all passes
};

// Passes every period until span has gone by; each pass waits for its conversations' ends.
HandedOffFigures HandedOffPasses(const std::vector<HandedOffConversation>& conversations,
                                 std::chrono::milliseconds period, std::chrono::milliseconds span);
