// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/owned_links.h"

#include <unistd.h>

#include <cerrno>

bool MayFollowLink(const struct stat& link) {
    return link.st_uid == ::geteuid() || link.st_uid == 0;
}

FileDescriptor OpenFollowingOwnLinks(std::string path, int flags, mode_t mode) {
    for (int hop = 0; hop < 40; ++hop) {
        FileDescriptor file(::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode));
        if (file.valid()) {
            struct stat st {};
            if (::fstat(file.get(), &st) != 0) {
                return FileDescriptor(-1);
            }
            if (!S_ISREG(st.st_mode)) {
                errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
                return FileDescriptor(-1);
            }
            return file;
        }
        if (errno != ELOOP) {
            return file;
        }
        // A link in the way: the link itself, opened as such, says whose it is and where it
        // points, so that no other link can take its place between the look and the use.
        const FileDescriptor link(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (!link.valid() || ::fstat(link.get(), &st) != 0) {
            return FileDescriptor(-1);
        }
        if (!S_ISLNK(st.st_mode)) {
            continue;  // replaced by a file since: opened as that at the next turn
        }
        if (!MayFollowLink(st)) {
            errno = EACCES;
            return FileDescriptor(-1);
        }
        std::string target(4096, '\0');
        const ssize_t n = ::readlinkat(link.get(), "", target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) {
            errno = n < 0 ? errno : ENAMETOOLONG;
            return FileDescriptor(-1);
        }
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
    errno = ELOOP;
    return FileDescriptor(-1);
}
