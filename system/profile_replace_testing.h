// SPDX-License-Identifier: GPL-3.0-or-later
// Tests only: replacements of a file (the settings file, the history) that fail at a chosen step,
// and the count of the settings file's replacements.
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

// How many times this process has put a new settings file in place.
unsigned long long ProfileReplacements();
