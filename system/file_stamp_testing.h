// SPDX-License-Identifier: GPL-3.0-or-later
// Tests only: the clock that file stamps are judged by, moving in steps of a test's choosing.
#pragma once

// While one of these lives, file times are taken to move in steps of that many nanoseconds
// instead of the system clock's own; a negative step is the system clock's own.
class ScopedFileClockStep {
public:
    explicit ScopedFileClockStep(long long nanoseconds);
    ~ScopedFileClockStep();
    ScopedFileClockStep(const ScopedFileClockStep&) = delete;
    ScopedFileClockStep& operator=(const ScopedFileClockStep&) = delete;
};
