// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/file_replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "system/file_descriptor.h"
#include "system/file_write.h"
#include "system/owned_links.h"

namespace {

// Where the path is a symbolic link, the link stays and its final target is what gets replaced.
// 0, or why the target cannot be had.
int ResolveLinks(std::string& path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return 0;
        }
        if (!MayFollowLink(st)) {
            return EACCES;
        }
        std::string target(4096, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) {
            return 0;
        }
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
    return ELOOP;
}

// A name beside the target, hidden, as ".tethrin.INI.lock" is beside "tethrin.INI".
std::string Beside(const std::string& target, const char* suffix) {
    const std::size_t nameBegins = target.rfind('/') + 1;  // 0 when there is no folder part
    return target.substr(0, nameBegins) + "." + target.substr(nameBegins) + suffix;
}

// Holds the lock that serialises writes to the target across processes until it goes; the
// kernel releases it however the process ends. The lock file is empty and stays. Invalid, with
// errno set, when it cannot be had.
FileDescriptor LockWrites(const std::string& target, const std::string& folder,
                          const FileOperations& files) {
    FileDescriptor lock(::open(Beside(target, ".lock").c_str(),
                               O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
    if (!lock.valid()) {
        return lock;
    }
    GiveToFoldersOwner(lock.get(), folder);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (files.Lock(lock.get()) == 0) {
            return lock;
        }
        if (errno != EINTR) {
            break;
        }
    }
    return FileDescriptor(-1);
}

// The new text's file, under one fixed name that only the holder of the write lock uses: a
// writer killed at any moment leaves at most this one file, which the next write replaces.
// Removed again unless it was renamed into place.
class TemporaryFile {
public:
    TemporaryFile(const std::string& target, mode_t mode, const FileOperations& files)
        : m_path(Beside(target, ".new")), m_files(files) {
        if (::unlink(m_path.c_str()) != 0 && errno != ENOENT) {
            m_error = errno;
            return;
        }
        m_fd = m_files.Create(m_path, mode);
        m_error = m_fd >= 0 ? 0 : errno;
        m_created = m_fd >= 0;
    }
    ~TemporaryFile() {
        if (m_fd >= 0) {
            m_files.Close(m_fd);
        }
        if (m_created && !m_renamed) {
            ::unlink(m_path.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return m_fd; }
    // Why it could not be made; 0 when it was.
    int error() const { return m_error; }

    // 0 once it has taken the target's place. The descriptor is closed whatever fails, and a
    // failed sync is never followed by the rename.
    int Commit(const std::string& target) {
        const int fd = std::exchange(m_fd, -1);
        int error = m_files.Sync(fd) != 0 ? errno : 0;
        if (m_files.Close(fd) != 0 && error == 0) {
            error = errno;
        }
        if (error != 0) {
            return error;
        }
        if (m_files.Rename(m_path, target) != 0) {
            return errno;
        }
        m_renamed = true;
        return 0;
    }

private:
    std::string m_path;
    const FileOperations& m_files;
    int m_fd = -1;
    int m_error = 0;
    bool m_created = false;
    bool m_renamed = false;
};

// The file's status, and its text as it is now when `text` is given; ENOENT when there is none
// yet.
int ReadTarget(const std::string& target, std::string* text, struct stat& st) {
    const FileDescriptor file(::open(target.c_str(), kReadFlags));
    if (!file.valid()) {
        return errno;
    }
    if (::fstat(file.get(), &st) != 0) {
        return errno;
    }
    if (!S_ISREG(st.st_mode)) {
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    // A file with no write bit is read-only even to root, as on the original platform.
    if ((st.st_mode & 0222) == 0) {
        return EACCES;
    }
    if (::access(target.c_str(), W_OK) != 0 || (text != nullptr && !ReadAll(file.get(), *text))) {
        return errno;
    }
    return 0;
}

// `edit` is given the file's old text when `readOld`, else the empty text.
int Replace(const std::string& path, bool readOld,
            const std::function<void(std::string& text)>& edit, const FileOperations& files) {
    std::string target = path;
    if (const int error = ResolveLinks(target); error != 0) {
        return error;
    }
    const std::string folder = FolderOf(target);
    // New folders are private to the user, as the XDG rules ask.
    if (!MakeFolders(folder, 0700)) {
        return errno;
    }
    const FileDescriptor lock = LockWrites(target, folder, files);
    if (!lock.valid()) {
        return errno;
    }

    std::string text;
    struct stat st {};
    const int readError = ReadTarget(target, readOld ? &text : nullptr, st);
    if (readError != 0 && readError != ENOENT) {
        return readError;
    }
    const bool exists = readError == 0;

    TemporaryFile temporary(target, exists ? 0600 : 0666, files);
    if (temporary.fd() < 0) {
        return temporary.error();
    }
    if (exists) {
        if (::fchmod(temporary.fd(), st.st_mode & 07777) != 0) {
            return errno;
        }
        // Only root can give the file back to its owner; for anyone else it is theirs already.
        if (::geteuid() == 0) {
            [[maybe_unused]] const int failed = ::fchown(temporary.fd(), st.st_uid, st.st_gid);
        }
    } else {
        GiveToFoldersOwner(temporary.fd(), folder);
    }
    edit(text);
    if (!files.Write(temporary.fd(), text)) {
        return errno;
    }
    if (const int error = temporary.Commit(target); error != 0) {
        return error;
    }
    const FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // So that the rename survives a crash; nothing to report if not, the new file is in place.
    if (folderFd.valid()) {
        files.Sync(folderFd.get());
    }
    return 0;
}

}  // namespace

int ReplaceFileText(const std::string& path, const std::function<void(std::string& text)>& edit,
                    const FileOperations& files) {
    return Replace(path, true, edit, files);
}

int ReplaceFileWith(const std::string& path, const std::function<std::string()>& make,
                    const FileOperations& files) {
    return Replace(
        path, false, [&make](std::string& text) { text = make(); }, files);
}
