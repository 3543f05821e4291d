// Tests only: the settings-file engine's clock, moving in steps of a test's choosing.
#pragma once

// While one of these lives, file times are taken to move in steps of that many nanoseconds
// instead of the system clock's own; a negative step is the system clock's own.
class ScopedProfileClockStep {
public:
    explicit ScopedProfileClockStep(long long nanoseconds);
    ~ScopedProfileClockStep();
    ScopedProfileClockStep(const ScopedProfileClockStep&) = delete;
    ScopedProfileClockStep& operator=(const ScopedProfileClockStep&) = delete;
};
