// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/file_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system/file_descriptor.h"

namespace {

// Made by root in another user's folder, a folder takes that user as its owner, as whatever is
// made in it later does: otherwise the user could never write there again.
void GiveToParentsOwner(const std::string& folder) {
    struct stat parent {};
    if (::geteuid() == 0 && ::stat(FolderOf(folder).c_str(), &parent) == 0 && parent.st_uid != 0) {
        // A failure here is dropped: the folder stays root's and MakeFolders carries on below it.
        [[maybe_unused]] const int failed = ::chown(folder.c_str(), parent.st_uid, parent.st_gid);
    }
}

}  // namespace

bool MakeFolders(const std::string& folder, mode_t mode, std::string* failed) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return true;
    }
    // Searching from 1 skips the root slash, so "/a/b" tries "/a", then "/a/b". On the last pass
    // no slash is found, and substr up to npos gives the whole path.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string prefix = folder.substr(0, slash);
        if (::mkdir(prefix.c_str(), mode) == 0) {
            // Only a folder made by this call changes hands; one already there (EEXIST) keeps its
            // owner.
            GiveToParentsOwner(prefix);
        } else if (errno != EEXIST) {
            if (failed != nullptr) {
                *failed = prefix;
            }
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

void GiveToFoldersOwner(int fd, const std::string& folder) {
    struct stat st {};
    if (::geteuid() == 0 && ::stat(folder.c_str(), &st) == 0 && st.st_uid != 0) {
        // Through the descriptor, so the open file gets the owner even if its name has since
        // moved.
        [[maybe_unused]] const int failed = ::fchown(fd, st.st_uid, st.st_gid);
    }
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // A write may take only part: after 4 of 10 bytes, the next asks for 6 from offset 4. An
        // interruption leaves `done` alone and tries again.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}
