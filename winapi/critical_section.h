// SPDX-License-Identifier: GPL-3.0-or-later
// CCriticalSection: the lock that guards each worker's busy flag, a plain mutex held for one read
// or write.
#pragma once

#include <mutex>

// Guards shared state with a non-recursive mutex; its holder must not Lock again.
class CCriticalSection {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }

private:
    std::mutex m_mutex;
};
