// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/handed_off_passes.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "system/thread_wake.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the last pass may take to end, in periods.
constexpr int kLastPassPeriods = 1000;

std::uint64_t ThreadCpuNs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u +
           static_cast<std::uint64_t>(now.tv_nsec);
}

// Sleeps in poll on the event counter until the deadline, as an event loop does between timer
// ticks, taking the wakes that come meanwhile; returns how many came.
std::uint64_t SleepUntil(int events, Clock::time_point deadline) {
    std::uint64_t woken = 0;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return woken;
        }
        pollfd wanted{events, POLLIN, 0};
        if (::poll(&wanted, 1, static_cast<int>(left.count())) == 1) {
            std::uint64_t count = 0;
            if (::read(events, &count, sizeof count) == sizeof count) {
                woken += count;
            }
        }
    }
}

}  // namespace

HandedOffFigures HandedOffPasses(const std::vector<HandedOffConversation>& conversations,
                                 std::chrono::milliseconds period, std::chrono::milliseconds span) {
    const int events = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::atomic<bool> ending{false};
    std::atomic<std::uint64_t> workersCpuNs{0};
    std::vector<std::unique_ptr<ThreadWake>> runs;
    std::vector<std::thread> workers;
    for (const HandedOffConversation& each : conversations) {
        runs.push_back(std::make_unique<ThreadWake>());
        workers.emplace_back([&, each, run = runs.back().get()] {
            const std::uint64_t began = ThreadCpuNs();
            for (;;) {
                run->Wait();
                if (ending) {
                    break;
                }
                PlainConversation(*each.conversation, each.port);
                const std::uint64_t one = 1;
                [[maybe_unused]] const ssize_t written = ::write(events, &one, sizeof one);
            }
            workersCpuNs += ThreadCpuNs() - began;
        });
    }

    HandedOffFigures figures;
    const std::uint64_t began = ThreadCpuNs();
    const auto until = Clock::now() + span;
    std::uint64_t outstanding = 0;
    for (auto tick = Clock::now(); tick < until; tick += period) {
        const std::uint64_t ended = SleepUntil(events, tick);
        outstanding -= std::min(outstanding, ended);
        // A worker still busy from the last pass is left alone, as the scheduler leaves it.
        if (outstanding == 0) {
            for (const auto& run : runs) {
                run->Wake();
            }
            outstanding = runs.size();
            ++figures.passes;
        }
    }
    for (int waited = 0; outstanding > 0 && waited < kLastPassPeriods; ++waited) {
        outstanding -= std::min(outstanding, SleepUntil(events, Clock::now() + period));
    }
    figures.cpuNs = ThreadCpuNs() - began;
    ending = true;
    for (const auto& run : runs) {
        run->Wake();
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    ::close(events);
    figures.cpuNs += workersCpuNs;
    return figures;
}
