// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/file_stamp.h"

#include <algorithm>
#include <atomic>

#include "system/file_stamp_testing.h"

namespace {

constexpr long long kNanosecondsPerSecond = 1000000000LL;
constexpr long long kSystemClockStep = -1;
std::atomic<long long> g_clockStep{kSystemClockStep};

long long Nanoseconds(const timespec& time) {
    return static_cast<long long>(time.tv_sec) * kNanosecondsPerSecond + time.tv_nsec;
}

// How far apart two file times must be to tell two changes apart: the kernel stamps files
// from its coarse clock, which moves only once per tick.
long long ClockStep(const struct stat& st) {
    static const long long systemStep = [] {
        timespec resolution{};
        return ::clock_getres(CLOCK_REALTIME_COARSE, &resolution) == 0 ? Nanoseconds(resolution)
                                                                       : kNanosecondsPerSecond;
    }();
    const long long step = g_clockStep.load(std::memory_order_relaxed);
    // A time with no fraction comes from a file system that keeps whole seconds (two, on FAT).
    const long long fileStep = st.st_mtim.tv_nsec == 0 ? 2 * kNanosecondsPerSecond : 0;
    return std::max(step < 0 ? systemStep : step, fileStep);
}

}  // namespace

timespec ReadBegins() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

bool StampIsSettled(const struct stat& st, const timespec& readBegan) {
    // In whole seconds first: a stamp far from the clock (a file from 1901, a clock set wrong)
    // is plainly before or after the read, and its distance in nanoseconds would not fit.
    long long seconds = 0;
    if (__builtin_sub_overflow(static_cast<long long>(readBegan.tv_sec),
                               static_cast<long long>(st.st_mtim.tv_sec), &seconds)) {
        return readBegan.tv_sec > st.st_mtim.tv_sec;
    }
    const long long step = ClockStep(st);
    if (seconds > step / kNanosecondsPerSecond + 1) {
        return true;
    }
    if (seconds < 0) {
        return false;
    }
    return seconds * kNanosecondsPerSecond + (readBegan.tv_nsec - st.st_mtim.tv_nsec) > step;
}

ScopedFileClockStep::ScopedFileClockStep(long long nanoseconds) {
    g_clockStep.store(nanoseconds);
}

ScopedFileClockStep::~ScopedFileClockStep() {
    g_clockStep.store(kSystemClockStep);
}
