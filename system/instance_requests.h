// SPDX-License-Identifier: GPL-3.0-or-later
// The holder's side of an InstanceLock: later starts' requests answered on the event loop.
#pragma once

#include <functional>
#include <string>

// Each request is one line from a process of the same user; `answer` returns the line sent
// back. A peer of another user, or one that sends no full line in time, is cut off unanswered.
// Main thread, with the QApplication in place; the listening socket stays the caller's.
void AnswerInstanceRequests(int listeningSocket,
                            std::function<std::string(const std::string&)> answer);
