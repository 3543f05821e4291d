// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/file_watch.h"

#include <pthread.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "system/file_watch_testing.h"

namespace {

// What happens to a name in the folder, and to the folder itself. IN_ATTRIB: a touch, a change of
// mode that makes the file readable or not.
constexpr std::uint32_t kFolderEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                        IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_DELETE_SELF |
                                        IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
constexpr std::uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

std::atomic<bool> g_unavailable{false};

// The kernel tells only of changes made on this machine: another machine's write to a shared
// folder would never be seen.
bool OnNetworkFileSystem(const std::string& folder) {
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0) {
        return false;
    }
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969:      // NFS
        case 0x517B:      // SMB
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2
        case 0x65735546:  // FUSE (sshfs and the like)
        case 0x5346414F:  // AFS
        case 0x00C36400:  // Ceph
        case 0x73757245:  // Coda
        case 0x564C:      // NCP
        case 0x01021997:  // 9P
        case 0x01161970:  // GFS2
        case 0x7461636F:  // OCFS2
            return true;
        default:
            return false;
    }
}

}  // namespace

// The one inotify instance and the thread that takes its notices.
class FileNotices {
public:
    static FileNotices& Instance() {
        static auto* notices = new FileNotices;  // its thread runs until the process ends
        return *notices;
    }

    FileWatch& Of(const std::string& path) {
        std::lock_guard guard(m_lock);
        std::unique_ptr<FileWatch>& watch = m_byPath[path];
        if (!watch) {
            watch = std::make_unique<FileWatch>(path);
        }
        return *watch;
    }

    std::optional<std::uint64_t> Arm(FileWatch& file) {
        std::lock_guard guard(m_lock);
        if (g_unavailable.load() || file.m_unwatchable || !Started()) {
            return std::nullopt;
        }
        if (file.m_watch < 0) {
            if (OnNetworkFileSystem(file.m_folder)) {
                file.m_unwatchable = true;
                return std::nullopt;
            }
            const int watch = ::inotify_add_watch(m_fd, file.m_folder.c_str(), kFolderEvents);
            if (watch < 0) {
                // A folder that is not there yet may be made later; the limit of watches or a
                // file system without notices stays as it is.
                file.m_unwatchable = errno != ENOENT && errno != ENOTDIR;
                return std::nullopt;
            }
            file.m_watch = watch;
            m_byWatch[watch].push_back(&file);
        }
        // A link's changes are its target's, in a folder of its own.
        struct stat st {};
        if (::lstat(file.m_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            return std::nullopt;
        }
        return file.m_changes.load(std::memory_order_acquire);
    }

    void ForgetEveryWatch() {
        std::lock_guard guard(m_lock);
        for (auto& [path, file] : m_byPath) {
            Changed(*file);
        }
    }

    std::uint64_t Taken(const std::string& path) {
        std::lock_guard guard(m_lock);
        const auto it = m_byPath.find(path);
        return it != m_byPath.end() ? it->second->m_changes.load() : 0;
    }

    bool WaitBeyond(const std::string& path, std::uint64_t count, std::chrono::milliseconds limit) {
        std::unique_lock guard(m_lock);
        return m_taken.wait_for(guard, limit, [&] {
            const auto it = m_byPath.find(path);
            return it == m_byPath.end() || it->second->m_watch < 0 ||
                   it->second->m_changes.load() > count;
        });
    }

private:
    // Under m_lock. False when there is no inotify to be had (the limit of instances reached).
    bool Started() {
        if (m_fd >= 0 || m_failed) {
            return !m_failed;
        }
        m_fd = ::inotify_init1(IN_CLOEXEC);
        m_failed = m_fd < 0;
        if (m_failed) {
            return false;
        }
        // Signals are for the program's own threads.
        sigset_t all;
        sigset_t previous;
        ::sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &previous);
        std::thread([this] { Take(); }).detach();
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return true;
    }

    // Under m_lock.
    static void Changed(FileWatch& file) { file.m_changes.fetch_add(1, std::memory_order_release); }

    void Take() {
        ::pthread_setname_np(::pthread_self(), "file notices");
        // Room for many events at once; aligned as the kernel writes them.
        alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                Abandon();
                return;
            }
            std::lock_guard guard(m_lock);
            for (const char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                Take(*event);
                at += sizeof(inotify_event) + event->len;
            }
            m_taken.notify_all();
        }
    }

    // Under m_lock.
    void Take(const inotify_event& event) {
        if ((event.mask & IN_Q_OVERFLOW) != 0) {
            for (auto& [path, file] : m_byPath) {
                Changed(*file);
            }
            return;
        }
        const auto watched = m_byWatch.find(event.wd);
        if (watched == m_byWatch.end()) {
            return;
        }
        if ((event.mask & kFolderGone) != 0) {
            // A folder renamed away keeps its watch: let it go, the path's next folder gets one
            // at the next Arm.
            if ((event.mask & IN_MOVE_SELF) != 0) {
                ::inotify_rm_watch(m_fd, event.wd);
            }
            for (FileWatch* file : watched->second) {
                file->m_watch = -1;
                Changed(*file);
            }
            m_byWatch.erase(watched);
            return;
        }
        if (event.len == 0) {
            return;
        }
        for (FileWatch* file : watched->second) {
            if (std::strcmp(event.name, file->m_name.c_str()) == 0) {
                Changed(*file);
            }
        }
    }

    // The instance broke: nothing is watched from now on.
    void Abandon() {
        std::lock_guard guard(m_lock);
        m_failed = true;
        for (auto& [path, file] : m_byPath) {
            file->m_unwatchable = true;
            Changed(*file);
        }
        m_byWatch.clear();
    }

    std::mutex m_lock;
    std::condition_variable m_taken;
    int m_fd = -1;
    bool m_failed = false;
    std::map<std::string, std::unique_ptr<FileWatch>, std::less<>> m_byPath;
    std::unordered_map<int, std::vector<FileWatch*>> m_byWatch;
};

FileWatch::FileWatch(std::string path) : m_path(std::move(path)) {
    const std::size_t slash = m_path.rfind('/');
    m_folder = slash == std::string::npos ? "." : slash == 0 ? "/" : m_path.substr(0, slash);
    m_name = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

FileWatch& FileWatch::Of(const std::string& path) {
    return FileNotices::Instance().Of(path);
}

std::optional<std::uint64_t> FileWatch::Arm() {
    return FileNotices::Instance().Arm(*this);
}

ScopedFileWatchUnavailable::ScopedFileWatchUnavailable() {
    g_unavailable.store(true);
    FileNotices::Instance().ForgetEveryWatch();
}

ScopedFileWatchUnavailable::~ScopedFileWatchUnavailable() {
    g_unavailable.store(false);
}

std::uint64_t FileNoticesTaken(const std::string& path) {
    return FileNotices::Instance().Taken(path);
}

bool WaitForFileNotice(const std::string& path, std::uint64_t count,
                       std::chrono::milliseconds limit) {
    return FileNotices::Instance().WaitBeyond(path, count, limit);
}
