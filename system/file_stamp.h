// SPDX-License-Identifier: GPL-3.0-or-later
// What a file looked like when it was read, and whether that look may be trusted later: the same
// identity means the same text only when the file was last changed more than one clock step
// before the read began, since a later change within that step could leave the identity as it
// was (version-control tools treat such racy stamps the same way).
#pragma once

#include <sys/stat.h>
#include <time.h>

struct FileIdentity {
    dev_t device;
    ino_t inode;
    off_t size;
    long long mtimeSeconds;
    long mtimeNanoseconds;

    explicit FileIdentity(const struct stat& st)
        : device(st.st_dev),
          inode(st.st_ino),
          size(st.st_size),
          mtimeSeconds(st.st_mtim.tv_sec),
          mtimeNanoseconds(st.st_mtim.tv_nsec) {}
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The time to give StampIsSettled: taken just before the file is read.
timespec ReadBegins();

// Whether a read of the file with this stat, begun at `readBegan`, may be trusted for as long as
// the file keeps its identity.
bool StampIsSettled(const struct stat& st, const timespec& readBegan);
