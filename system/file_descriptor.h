// SPDX-License-Identifier: GPL-3.0-or-later
// A file descriptor that closes itself, and reading one to its end.
#pragma once

#include <fcntl.h>

#include <string>
#include <utility>

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Opening a file to read it without blocking, so a FIFO in its place cannot hang a reader.
inline constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// Appends everything up to the end of the file, going on after interruptions; false at the
// first error (errno tells).
bool ReadAll(int fd, std::string& text);

// 0 when the file at `path` opens and reads to its end as a reader of kReadFlags reads it, else
// the errno of the first step that failed (ENOENT: there is no such file).
int ReadProblem(const char* path);

// The folder part of a path: "." when it has none.
std::string FolderOf(const std::string& path);
