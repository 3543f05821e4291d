#include "system/profile_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "system/file_write.h"
#include "system/profile_file_testing.h"
#include "system/profile_text.h"

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Without blocking, so a FIFO in the file's place cannot hang a reader.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

constexpr int kNoFailure = -1;
std::atomic<int> g_failingStep{kNoFailure};

// True, with errno set, where a test has made this step of a write fail.
bool FailsHere(ProfileWriteStep step) {
    if (g_failingStep.load(std::memory_order_relaxed) != static_cast<int>(step)) {
        return false;
    }
    errno = EIO;
    return true;
}

constexpr long long kNanosecondsPerSecond = 1000000000LL;
constexpr long long kSystemClockStep = -1;
std::atomic<long long> g_clockStep{kSystemClockStep};

long long Nanoseconds(const timespec& time) {
    return static_cast<long long>(time.tv_sec) * kNanosecondsPerSecond + time.tv_nsec;
}

// How far apart two file times must be to tell two changes apart: the kernel stamps files
// from its coarse clock, which moves only once per tick.
long long ClockStep(const struct stat& st) {
    static const long long systemStep = [] {
        timespec resolution{};
        return ::clock_getres(CLOCK_REALTIME_COARSE, &resolution) == 0 ? Nanoseconds(resolution)
                                                                       : kNanosecondsPerSecond;
    }();
    const long long step = g_clockStep.load(std::memory_order_relaxed);
    // A time with no fraction comes from a file system that keeps whole seconds (two, on FAT).
    const long long fileStep = st.st_mtim.tv_nsec == 0 ? 2 * kNanosecondsPerSecond : 0;
    return std::max(step < 0 ? systemStep : step, fileStep);
}

// A parse may be trusted for as long as the file keeps its identity only when the file was last
// changed more than one clock step before the parse began: a later change within that step
// could leave the identity as it was. Version-control tools treat such racy stamps the same way.
bool StampIsSettled(const struct stat& st, const timespec& parseBegan) {
    return Nanoseconds(parseBegan) - Nanoseconds(st.st_mtim) > ClockStep(st);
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

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// What a file looked like when it was read; the same identity means the same text.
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

using ProfilePtr = std::shared_ptr<const ParsedProfile>;

const ParsedProfile& EmptyProfile() {
    static const ParsedProfile empty;
    return empty;
}

struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const noexcept {
        return std::hash<std::string_view>{}(path);
    }
};

// Parsed files by path. Nobody changes parsed data once it is stored; a write stores a new parse
// while readers of the old one finish with it.
class ProfileCache {
public:
    // Calls read with what the file holds (or with no keys when there is no readable file) and
    // returns its result. An unchanged file is read under the shared lock, with no copy made.
    template <typename Read>
    auto With(const char* path, Read read) {
        struct stat st {};
        if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
            return read(EmptyProfile());
        }
        std::uint64_t generation;
        {
            std::shared_lock guard(m_lock);
            const auto cached = m_entries.find(std::string_view(path));
            if (cached != m_entries.end() && cached->second.identity == FileIdentity(st)) {
                return read(*cached->second.profile);
            }
            generation = m_generation;
        }
        const ProfilePtr profile = Parse(path, generation);
        return read(profile != nullptr ? *profile : EmptyProfile());
    }

    void ForgetAll() {
        std::unique_lock guard(m_lock);
        m_entries.clear();
        ++m_generation;
    }

private:
    ProfilePtr Parse(const char* path, std::uint64_t generation) {
        const FileDescriptor file(::open(path, kReadFlags));
        timespec began{};
        ::clock_gettime(CLOCK_REALTIME, &began);
        struct stat st {};
        // The identity is taken before reading: a change made while we read then shows as a
        // different file on the next read, never as this text under the new identity.
        if (!file.valid() || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
            return nullptr;
        }
        std::string text;
        if (!ReadAll(file.get(), text)) {
            return nullptr;
        }
        auto profile = std::make_shared<const ParsedProfile>(ParseProfile(text));

        std::unique_lock guard(m_lock);
        // A write since we looked may have freed our file's inode for its own new file, which
        // could then match our identity: store only what no write has overtaken.
        if (generation != m_generation) {
            return profile;
        }
        if (StampIsSettled(st, began)) {
            m_entries.insert_or_assign(std::string(path), Entry{FileIdentity(st), profile});
        } else {
            m_entries.erase(std::string(path));
        }
        return profile;
    }

    struct Entry {
        FileIdentity identity;
        ProfilePtr profile;
    };
    std::shared_mutex m_lock;
    std::unordered_map<std::string, Entry, PathHash, std::equal_to<>> m_entries;
    std::uint64_t m_generation = 0;
};

ProfileCache& Cache() {
    static ProfileCache cache;
    return cache;
}

// The file a write must replace: where the path is a symbolic link, the link stays and its
// final target is what gets replaced.
std::string ResolveLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        std::string target(4096, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) {
            return path;
        }
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    }
    return path;
}

// A name beside the target, hidden, as ".tethrin.INI.lock" is beside "tethrin.INI".
std::string Beside(const std::string& target, const char* suffix) {
    const std::size_t nameBegins = target.rfind('/') + 1;  // 0 when there is no folder part
    return target.substr(0, nameBegins) + "." + target.substr(nameBegins) + suffix;
}

// Holds the lock that serialises writes to the target across processes until it goes; the
// kernel releases it however the process ends. The lock file is empty and stays.
FileDescriptor LockWrites(const std::string& target) {
    FileDescriptor lock(::open(Beside(target, ".lock").c_str(),
                               O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
    if (!lock.valid()) {
        return lock;
    }
    // Made by root in a user's folder, it must still be the user's, or the user could never
    // write again.
    struct stat folder {};
    if (::geteuid() == 0 && ::stat(FolderOf(target).c_str(), &folder) == 0) {
        static_cast<void>(::fchown(lock.get(), folder.st_uid, folder.st_gid));
    }
    if (FailsHere(ProfileWriteStep::Lock)) {
        return FileDescriptor(-1);
    }
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (::flock(lock.get(), LOCK_EX) == 0) {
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
    TemporaryFile(const std::string& target, mode_t mode) : m_path(Beside(target, ".new")) {
        if (FailsHere(ProfileWriteStep::Create)) {
            return;
        }
        if (::unlink(m_path.c_str()) != 0 && errno != ENOENT) {
            return;
        }
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        m_created = m_fd >= 0;
    }
    ~TemporaryFile() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        if (m_created && !m_renamed) {
            ::unlink(m_path.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return m_fd; }

    // The descriptor is closed whatever fails, and a failed sync is never followed by the rename.
    bool Commit(const std::string& target) {
        const int fd = std::exchange(m_fd, -1);
        const bool synced = !FailsHere(ProfileWriteStep::Sync) && ::fsync(fd) == 0;
        const bool closed = ::close(fd) == 0 && !FailsHere(ProfileWriteStep::Close);
        if (!synced || !closed) {
            return false;
        }
        m_renamed =
            !FailsHere(ProfileWriteStep::Rename) && ::rename(m_path.c_str(), target.c_str()) == 0;
        return m_renamed;
    }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_created = false;
    bool m_renamed = false;
};

bool ReplaceFile(const std::string& path, std::string_view section, std::string_view key,
                 std::string_view value) {
    const std::string target = ResolveLinks(path);
    // New folders are private to the user, as the XDG rules ask.
    if (!MakeFolders(FolderOf(target), 0700)) {
        return false;
    }
    const FileDescriptor lock = LockWrites(target);
    if (!lock.valid()) {
        return false;
    }

    std::string text;
    struct stat st {};
    bool exists = false;
    {
        FileDescriptor file(::open(target.c_str(), kReadFlags));
        if (file.valid()) {
            // A file with no write bit is read-only even to root, as on the original platform.
            if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 ||
                ::access(target.c_str(), W_OK) != 0 || !ReadAll(file.get(), text)) {
                return false;
            }
            exists = true;
        } else if (errno != ENOENT) {
            return false;
        }
    }

    TemporaryFile temporary(target, exists ? 0600 : 0666);
    if (temporary.fd() < 0) {
        return false;
    }
    if (exists) {
        if (::fchmod(temporary.fd(), st.st_mode & 07777) != 0) {
            return false;
        }
        // Only root can give the file back to its owner; for anyone else it is theirs already.
        if (::geteuid() == 0) {
            static_cast<void>(::fchown(temporary.fd(), st.st_uid, st.st_gid));
        }
    }
    if (FailsHere(ProfileWriteStep::Write) ||
        !WriteAll(temporary.fd(), SetProfileValue(text, section, key, value)) ||
        !temporary.Commit(target)) {
        return false;
    }
    FileDescriptor folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) {
        ::fsync(folder.get());  // the rename itself survives a crash; nothing to report if not
    }
    return true;
}

}  // namespace

std::optional<std::string> ReadProfileValue(const char* path, std::string_view section,
                                            std::string_view key) {
    return Cache().With(path, [&](const ParsedProfile& profile) -> std::optional<std::string> {
        const std::string* value = profile.Find(section, key);
        return value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
    });
}

bool WriteProfileValue(const char* path, std::string_view section, std::string_view key,
                       std::string_view value) {
    if (!FitsOnOneLine(section) || !FitsOnOneLine(key) || !FitsOnOneLine(value)) {
        return false;
    }
    // One writer of this process at a time, so the cache learns of each write in turn; the lock
    // file keeps other processes' writers out.
    static std::mutex writeLock;
    std::lock_guard guard(writeLock);
    const bool written = ReplaceFile(path, section, key, value);
    Cache().ForgetAll();
    return written;
}

ScopedProfileWriteFailure::ScopedProfileWriteFailure(ProfileWriteStep step) {
    g_failingStep.store(static_cast<int>(step));
}

ScopedProfileWriteFailure::~ScopedProfileWriteFailure() {
    g_failingStep.store(kNoFailure);
}

ScopedProfileClockStep::ScopedProfileClockStep(long long nanoseconds) {
    g_clockStep.store(nanoseconds);
}

ScopedProfileClockStep::~ScopedProfileClockStep() {
    g_clockStep.store(kSystemClockStep);
}
