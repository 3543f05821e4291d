// SPDX-License-Identifier: GPL-3.0-or-later
// Tests only: the settings-file engine's clock, moving in steps of a test's choosing, and how
// often it has looked at a file.
#pragma once

#include <cstdint>

// While one of these lives, file times are taken to move in steps of that many nanoseconds
// instead of the system clock's own; a negative step is the system clock's own.
class ScopedProfileClockStep {
public:
    explicit ScopedProfileClockStep(long long nanoseconds);
    ~ScopedProfileClockStep();
    ScopedProfileClockStep(const ScopedProfileClockStep&) = delete;
    ScopedProfileClockStep& operator=(const ScopedProfileClockStep&) = delete;
};

// The looks at a settings file (stats) this process has made so far, on every thread.
std::uint64_t ProfileFileLooks();
