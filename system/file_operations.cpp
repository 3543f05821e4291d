// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/file_operations.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>

#include "system/file_write.h"

// Hands the steps of a file replacement to the system, leaving errno for the caller to read.
int FileOperations::Lock(int fd) const {
    return ::flock(fd, LOCK_EX);
}

int FileOperations::Create(const std::string& path, mode_t mode) const {
    // O_EXCL fails with EEXIST on any existing name, even a dangling symlink; the umask still
    // narrows mode.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
}

bool FileOperations::Write(int fd, const std::string& text) const {
    return WriteAll(fd, text);
}

int FileOperations::Sync(int fd) const {
    return ::fsync(fd);
}

int FileOperations::Close(int fd) const {
    return ::close(fd);
}

int FileOperations::Rename(const std::string& from, const std::string& to) const {
    return std::rename(from.c_str(), to.c_str());
}

const FileOperations& SystemFileOperations() {
    // Without state, one const instance, built at the first call, can serve all callers.
    static const FileOperations system;
    return system;
}
