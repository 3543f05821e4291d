// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/read_only_folder.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>

// Gives the caller its own mount namespace and read-only folders in it; the mounts are made
// private after unsharing, since shared ones would still propagate.
bool EnterOwnMountNamespace() {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

ReadOnlyFolder::ReadOnlyFolder(const std::string& folder) : m_folder(folder) {
    // A new bind mount ignores MS_RDONLY, so a remount applies it.
    m_mounted =
        ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
        ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    m_error = m_mounted ? 0 : errno;
}

ReadOnlyFolder::~ReadOnlyFolder() {
    if (m_mounted) {
        ::umount2(m_folder.c_str(), MNT_DETACH);
    }
}
