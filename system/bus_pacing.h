// SPDX-License-Identifier: GPL-3.0-or-later
// Paces what goes out on a D-Bus connection to what the bus daemon reads. After each sending it
// asks the daemon a question (Peer.Ping) whose answer can only come once the daemon has read
// everything sent before it. Until then there is at most one sending waiting, the newest, each
// offer replacing the one before, so a bus that stops reading (a daemon stopped or swamped)
// holds one update instead of a queue that grows for as long as it stops.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <chrono>
#include <functional>

class BusPacing {
public:
    // `send` sends the newest there is and says whether it sent anything. An unanswered question
    // is asked again after `answerLimit`.
    BusPacing(QDBusConnection connection, std::function<bool()> send,
              std::chrono::milliseconds answerLimit = std::chrono::seconds(5));
    BusPacing(const BusPacing&) = delete;
    BusPacing& operator=(const BusPacing&) = delete;

    // There is something newer to send: sent now, or once the bus has read the last sending.
    void Offer();

private:
    void Ask();
    void Answered(unsigned question, bool read, bool gone);

    QDBusConnection m_connection;
    std::function<bool()> m_send;
    std::chrono::milliseconds m_answerLimit;
    // Owns the calls still out, so that none answers into a pacing that has gone.
    QObject m_calls;
    unsigned m_question = 0;  // the latest asked; answers to earlier ones are stale
    bool m_bAsking = false;
    bool m_bOffered = false;
};
