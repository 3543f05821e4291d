// SPDX-License-Identifier: GPL-3.0-or-later
// The calls of the system that a replacement of a file (system/file_replace.h) makes on its way,
// each one virtual: the program uses them as they are, a test hands in its own to watch their
// order or make one of them fail.
#pragma once

#include <sys/types.h>

#include <string>

class FileOperations {
public:
    virtual ~FileOperations() = default;

    // Each does what the system call of its name does, and fails as it does: -1 with errno set.
    // Waits for the exclusive lock on an open file (flock).
    virtual int Lock(int fd) const;
    // Makes a new file to write, which must not exist yet (open with O_CREAT | O_EXCL).
    virtual int Create(const std::string& path, mode_t mode) const;
    // All of text, going on after interruptions: false at the first error.
    virtual bool Write(int fd, const std::string& text) const;
    // What was written to the file, or the names in a folder, made to last (fsync).
    virtual int Sync(int fd) const;
    virtual int Close(int fd) const;
    virtual int Rename(const std::string& from, const std::string& to) const;
};

// The system's own.
const FileOperations& SystemFileOperations();
