// Tests only: ways to make the settings-file engine fail or see its clock differently.
#pragma once

// The steps of a write that a test can make fail.
enum class ProfileWriteStep { Lock, Create, Write, Sync, Close, Rename };

// While one of these lives, every write fails at that step with EIO.
class ScopedProfileWriteFailure {
public:
    explicit ScopedProfileWriteFailure(ProfileWriteStep step);
    ~ScopedProfileWriteFailure();
    ScopedProfileWriteFailure(const ScopedProfileWriteFailure&) = delete;
    ScopedProfileWriteFailure& operator=(const ScopedProfileWriteFailure&) = delete;
};

// While one of these lives, file times are taken to move in steps of that many nanoseconds
// instead of the system clock's own; a negative step is the system clock's own.
class ScopedProfileClockStep {
public:
    explicit ScopedProfileClockStep(long long nanoseconds);
    ~ScopedProfileClockStep();
    ScopedProfileClockStep(const ScopedProfileClockStep&) = delete;
    ScopedProfileClockStep& operator=(const ScopedProfileClockStep&) = delete;
};
