// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/thread_wake.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

static_assert(sizeof(std::atomic<std::int32_t>) == sizeof(std::int32_t));

std::int32_t* Word(std::atomic<std::int32_t>& state) {
    return reinterpret_cast<std::int32_t*>(&state);
}

}  // namespace

void ThreadWake::Wait() {
    // From woken to idle: the wake was here first.
    if (m_state.fetch_sub(1, std::memory_order_acquire) == kWoken) {
        return;
    }
    // Sleeping now, until a wake turns that into woken; the kernel sleeps only while the word
    // still says sleeping, so a wake between the two steps is never lost.
    for (;;) {
        ::syscall(SYS_futex, Word(m_state), FUTEX_WAIT_PRIVATE, kSleeping, nullptr, nullptr, 0);
        std::int32_t woken = kWoken;
        if (m_state.compare_exchange_strong(woken, kIdle, std::memory_order_acquire)) {
            return;
        }
    }
}

void ThreadWake::Wake() {
    if (m_state.exchange(kWoken, std::memory_order_release) == kSleeping) {
        ::syscall(SYS_futex, Word(m_state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    }
}
