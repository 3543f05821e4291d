// SPDX-License-Identifier: GPL-3.0-or-later
// The holder's side of an InstanceLock: later starts' requests answered on the event loop.
#pragma once

#include <functional>
#include <string>

class QObject;

// Each request is one line from a process of the same user; `answer` returns the line sent
// back. A peer of another user, or one that sends no full line in time, is cut off unanswered.
// Main thread, with the QApplication in place; the listening socket stays the caller's, and
// requests are answered for as long as `owner` lives.
void AnswerInstanceRequests(QObject* owner, int listeningSocket,
                            std::function<std::string(const std::string&)> answer);
