// SPDX-License-Identifier: GPL-3.0-or-later
// The system's file operations with one step of a file's replacement made to fail with EIO, for
// the tests of what a failed replacement leaves behind.
#pragma once

#include <cerrno>
#include <string>

#include "system/file_operations.h"

enum class FileWriteStep { Lock, Create, Write, Sync, Close, Rename };

inline const char* StepName(FileWriteStep step) {
    const char* const names[] = {"Lock", "Create", "Write", "Sync", "Close", "Rename"};
    return names[static_cast<int>(step)];
}

class FailingFileOperations final : public FileOperations {
public:
    explicit FailingFileOperations(FileWriteStep step) : m_step(step) {}

    int Lock(int fd) const override {
        return Fails(FileWriteStep::Lock) ? -1 : FileOperations::Lock(fd);
    }
    int Create(const std::string& path, mode_t mode) const override {
        return Fails(FileWriteStep::Create) ? -1 : FileOperations::Create(path, mode);
    }
    bool Write(int fd, const std::string& text) const override {
        return !Fails(FileWriteStep::Write) && FileOperations::Write(fd, text);
    }
    int Sync(int fd) const override {
        return Fails(FileWriteStep::Sync) ? -1 : FileOperations::Sync(fd);
    }
    // As the system's: the descriptor is gone even when the close fails.
    int Close(int fd) const override {
        const int closed = FileOperations::Close(fd);
        return Fails(FileWriteStep::Close) ? -1 : closed;
    }
    int Rename(const std::string& from, const std::string& to) const override {
        return Fails(FileWriteStep::Rename) ? -1 : FileOperations::Rename(from, to);
    }

private:
    bool Fails(FileWriteStep step) const {
        if (step != m_step) {
            return false;
        }
        errno = EIO;
        return true;
    }

    FileWriteStep m_step;
};
