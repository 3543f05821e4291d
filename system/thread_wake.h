// SPDX-License-Identifier: GPL-3.0-or-later
// One thread sleeps here until another wakes it. A wake given while nobody sleeps is kept for
// the next wait (several such wakes count as one); a wake costs a system call only when the
// thread sleeps, and the sleeper's return costs none.
#pragma once

#include <atomic>
#include <cstdint>

class ThreadWake {
public:
    // Only the one thread that owns this object waits.
    void Wait();
    void Wake();

private:
    static constexpr std::int32_t kIdle = 0;
    static constexpr std::int32_t kWoken = 1;
    static constexpr std::int32_t kSleeping = -1;
    std::atomic<std::int32_t> m_state{kIdle};
};
