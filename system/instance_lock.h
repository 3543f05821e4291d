// SPDX-License-Identifier: GPL-3.0-or-later
// One running copy of a program per user session: a lock that the kernel lets go of when its
// holder ends however it ends, and a local socket beside it on which later starts reach the
// holder. Both live in $XDG_RUNTIME_DIR, or where that is unset in a folder of the user's own
// under /tmp.
#pragma once

#include <chrono>
#include <optional>
#include <string>

class InstanceLock {
public:
    enum class State {
        First,        // this process holds the lock; later starts reach it on ListeningSocket
        Running,      // another process holds it: Ask reaches that one
        Unavailable,  // no lock could be had at all (Problem says why)
        Absent,       // for Use::Look: no process holds it
    };
    // Hold: become the holder if there is none. Look: only find out whether there is one, to Ask
    // it, taking nothing (a start at the same moment is not kept from holding it).
    enum class Use { Hold, Look };

    // `name` names the files: <folder>/<name>.lock and <folder>/<name>.socket.
    explicit InstanceLock(const std::string& name, Use use = Use::Hold);
    InstanceLock(const std::string& name, const std::string& folder, Use use = Use::Hold);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State GetState() const { return m_state; }
    // Why there is no lock, or, for First, why later starts cannot reach this one; else empty.
    const std::string& Problem() const { return m_problem; }
    // The listening socket (non-blocking) for First, else -1. It stays this object's.
    int ListeningSocket() const { return m_listening; }

    // For Running: sends one line and returns the holder's answer (its lines, without the end of
    // the last), or nothing with the reason in `problem` when no answer came within `limit`. A
    // holder still starting up, or one that was killed and whose socket file is left over, is tried
    // again until then.
    std::optional<std::string> Ask(const std::string& request, std::chrono::milliseconds limit,
                                   std::string* problem) const;

    // The folder used when $XDG_RUNTIME_DIR is unset: /tmp/<name>-<uid>.
    static std::string FallbackFolder(const std::string& name);

private:
    void Take(const std::string& name, const std::string& folder, Use use);
    void Listen();

    State m_state = State::Unavailable;
    std::string m_problem;
    std::string m_socketPath;
    int m_lockFd = -1;
    int m_listening = -1;
};
