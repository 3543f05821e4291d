// SPDX-License-Identifier: GPL-3.0-or-later
// Tests only: replacements of a file (the settings file, the history) that fail at a chosen step.
#pragma once

// The steps of a replacement that a test can make fail.
enum class FileWriteStep { Lock, Create, Write, Sync, Close, Rename };

// While one of these lives, every replacement fails at that step with EIO.
class ScopedFileWriteFailure {
public:
    explicit ScopedFileWriteFailure(FileWriteStep step);
    ~ScopedFileWriteFailure();
    ScopedFileWriteFailure(const ScopedFileWriteFailure&) = delete;
    ScopedFileWriteFailure& operator=(const ScopedFileWriteFailure&) = delete;
};
