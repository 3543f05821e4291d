// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/file_descriptor.h"

#include <unistd.h>

#include <cerrno>

// Closes owned descriptors at scope end and reads files through them; ReadProblem opens a path and
// lets ReadAll run to its end.
FileDescriptor::~FileDescriptor() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool ReadAll(int fd, std::string& text) {
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            text.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0) {
            return true;
        } else if (errno != EINTR) {
            return false;
        }
    }
}

int ReadProblem(const char* path) {
    const FileDescriptor file(::open(path, kReadFlags));
    std::string text;
    if (!file.valid() || !ReadAll(file.get(), text)) {
        // The value is taken before the file's destructor runs, so close cannot overwrite the
        // errno.
        return errno;
    }
    return 0;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // For "/a" the slash is at 0, where substr would give an empty path.
    return slash == 0 ? "/" : path.substr(0, slash);
}
