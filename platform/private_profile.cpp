#include "platform/private_profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "platform/profile_text.h"

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closing reports the last write errors (NFS, quotas), so a writer must see its result.
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Without blocking, so a FIFO in the file's place cannot hang a reader.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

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

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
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
        if (generation == m_generation) {
            m_entries.insert_or_assign(std::string(path), Entry{FileIdentity(st), profile});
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

// Like mkdir -p; new folders are private to the user, as the XDG rules ask.
bool MakeFolders(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string prefix = folder.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

// A new file in the target's folder, removed again unless it was renamed into place.
class TemporaryFile {
public:
    TemporaryFile(const std::string& target, mode_t mode) {
        static std::atomic<unsigned> counter{0};
        const std::string folder = FolderOf(target);
        const std::string name = target.substr(target.rfind('/') + 1);
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_path = folder + "/." + name + "." + std::to_string(::getpid()) + "." +
                     std::to_string(counter.fetch_add(1)) + ".tmp";
            m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (m_fd < 0) {
                m_path.clear();  // never ours to remove
                if (errno != EEXIST) {
                    break;
                }
            }
        }
    }
    ~TemporaryFile() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        if (!m_renamed && !m_path.empty()) {
            ::unlink(m_path.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return m_fd; }

    bool Commit(const std::string& target) {
        const int fd = m_fd;
        m_fd = -1;
        if (::fsync(fd) != 0 || ::close(fd) != 0) {
            return false;
        }
        m_renamed = ::rename(m_path.c_str(), target.c_str()) == 0;
        return m_renamed;
    }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_renamed = false;
};

bool ReplaceFile(const std::string& path, const char* section, const char* key, const char* value) {
    const std::string target = ResolveLinks(path);
    if (!MakeFolders(FolderOf(target))) {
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
    if (!WriteAll(temporary.fd(), SetProfileValue(text, section, key, value)) ||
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

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultText,
                              char* buffer, DWORD size, const char* path) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    const auto copy = [&](const ParsedProfile& profile) {
        const std::string* value =
            section != nullptr && key != nullptr ? profile.Find(section, key) : nullptr;
        const std::string_view text = value != nullptr         ? std::string_view(*value)
                                      : defaultText != nullptr ? std::string_view(defaultText)
                                                               : std::string_view();
        const std::size_t copied = std::min<std::size_t>(text.size(), size - 1);
        std::copy_n(text.data(), copied, buffer);
        buffer[copied] = '\0';
        return static_cast<DWORD>(copied);
    };
    return path != nullptr ? Cache().With(path, copy) : copy(EmptyProfile());
}

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                          const char* path) {
    if (section == nullptr || key == nullptr || path == nullptr) {
        return static_cast<UINT>(defaultValue);
    }
    return Cache().With(path, [&](const ParsedProfile& profile) {
        const std::string* value = profile.Find(section, key);
        return value != nullptr ? ParseProfileInt(*value) : static_cast<UINT>(defaultValue);
    });
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* path) {
    if (section == nullptr || key == nullptr || value == nullptr || path == nullptr) {
        return FALSE;
    }
    // One writer at a time, so two writes cannot both start from the same old text.
    static std::mutex writeLock;
    std::lock_guard guard(writeLock);
    const bool written = ReplaceFile(path, section, key, value);
    Cache().ForgetAll();
    return written ? TRUE : FALSE;
}
