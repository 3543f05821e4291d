// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "system/file_descriptor.h"
#include "system/file_stamp.h"
#include "system/file_watch.h"
#include "system/profile_file_testing.h"
#include "system/profile_replace.h"
#include "system/profile_text.h"

namespace {

std::atomic<std::uint64_t> g_looks{0};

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

// Calls read with what a file holds, and with the shared parse when read takes it too (null
// when there is no readable file).
template <typename Read>
auto Give(Read& read, const ProfilePtr& shared) {
    const ParsedProfile& profile = shared != nullptr ? *shared : EmptyProfile();
    if constexpr (std::is_invocable_v<Read, const ParsedProfile&, const ProfilePtr&>) {
        return read(profile, shared);
    } else {
        return read(profile);
    }
}

// Parsed files by path. Nobody changes parsed data once it is stored; a write stores a new parse
// while readers of the old one finish with it. While the kernel tells of a file's changes, what
// is stored of it is read with no look at all until a notice comes; otherwise each read looks
// (one stat), each turn of reads once.
class ProfileCache {
public:
    // Calls read with what the file holds (or with no keys when there is no readable file) and
    // returns its result. An unchanged file is read under the shared lock, with no copy made.
    template <typename Read>
    auto With(const char* path, Read read) {
        std::uint64_t generation;
        {
            std::shared_lock guard(m_lock);
            const auto cached = m_entries.find(std::string_view(path));
            if (cached != m_entries.end() && cached->second.IsCurrent()) {
                return Give(read, cached->second.profile);
            }
            generation = m_generation;
        }
        ProfileReadTurn* const turn = ProfileReadTurn::Current();
        if (turn == nullptr) {
            return Look(path, read);
        }
        if (const ProfileReadTurn::Seen* seen = turn->Find(path, generation)) {
            return Give(read, seen->profile);
        }
        ProfileReadTurn::Seen seen{path, generation, nullptr, nullptr, std::nullopt};
        auto result = Look(path, [&](const ParsedProfile& found, const ProfilePtr& shared,
                                     FileWatch& watch, std::optional<std::uint64_t> changes) {
            seen.profile = shared;
            seen.watch = &watch;
            seen.changes = changes;
            return read(found);
        });
        turn->Remember(std::move(seen));
        return result;
    }

    void ForgetAll() {
        std::unique_lock guard(m_lock);
        m_entries.clear();
        ++m_generation;
    }

private:
    struct Entry {
        std::optional<FileIdentity> identity;  // none: no readable file
        ProfilePtr profile;
        FileWatch* watch;
        // What the watch counted before the look that found the identity; none: not watched.
        std::optional<std::uint64_t> changes;

        bool IsCurrent() const { return changes && watch->Unchanged(*changes); }
    };

    // Looks at the file (one stat) and calls read with what it holds.
    template <typename Read>
    auto Look(const char* path, Read read) {
        const auto give = [&read](const ProfilePtr& shared, FileWatch& watch,
                                  std::optional<std::uint64_t> changes) {
            if constexpr (std::is_invocable_v<Read, const ParsedProfile&, const ProfilePtr&,
                                              FileWatch&, std::optional<std::uint64_t>>) {
                return read(shared != nullptr ? *shared : EmptyProfile(), shared, watch, changes);
            } else {
                return Give(read, shared);
            }
        };
        // Armed before the look: a change from here on comes as a notice.
        FileWatch& watch = FileWatch::Of(path);
        const std::optional<std::uint64_t> changes = watch.Arm();
        std::uint64_t generation;
        {
            std::shared_lock guard(m_lock);
            generation = m_generation;
        }
        g_looks.fetch_add(1, std::memory_order_relaxed);
        struct stat st {};
        if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
            if (changes) {
                std::unique_lock guard(m_lock);
                Store(path, generation, Entry{std::nullopt, nullptr, &watch, changes});
            }
            return give(nullptr, watch, changes);
        }
        {
            std::shared_lock guard(m_lock);
            const auto cached = m_entries.find(std::string_view(path));
            if (cached != m_entries.end() && cached->second.identity == FileIdentity(st) &&
                cached->second.changes == changes) {
                return give(cached->second.profile, watch, changes);
            }
        }
        const ProfilePtr profile = Parse(path, generation, watch, changes);
        return give(profile, watch, changes);
    }

    ProfilePtr Parse(const char* path, std::uint64_t generation, FileWatch& watch,
                     std::optional<std::uint64_t> changes) {
        const FileDescriptor file(::open(path, kReadFlags));
        const timespec began = ReadBegins();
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
        if (StampIsSettled(st, began)) {
            Store(path, generation, Entry{FileIdentity(st), profile, &watch, changes});
        } else if (generation == m_generation) {
            m_entries.erase(std::string(path));
        }
        return profile;
    }

    // Under the unique lock. A write since we looked may have freed our file's inode for its own
    // new file, which could then match our identity: store only what no write has overtaken.
    void Store(const char* path, std::uint64_t generation, Entry entry) {
        if (generation == m_generation) {
            m_entries.insert_or_assign(std::string(path), std::move(entry));
        }
    }

    std::shared_mutex m_lock;
    std::unordered_map<std::string, Entry, PathHash, std::equal_to<>> m_entries;
    std::uint64_t m_generation = 0;
};

ProfileCache& Cache() {
    static ProfileCache cache;
    return cache;
}

thread_local ProfileChange* t_current = nullptr;
thread_local ProfileReadTurn* t_turn = nullptr;

// One writer of this process at a time, so the cache learns of each write in turn; the lock file
// keeps other processes' writers out. 0, or why the file could not be replaced.
int Store(const std::string& path, const std::vector<ProfileEdit>& edits,
          const FileOperations& files) {
    static std::mutex writeLock;
    std::lock_guard guard(writeLock);
    const int error = ReplaceProfileFile(path, edits, files);
    Cache().ForgetAll();
    return error;
}

}  // namespace

ProfileReadTurn::ProfileReadTurn() : m_pPrevious(t_turn) {
    LookAgain();
    t_turn = this;
}

ProfileReadTurn::~ProfileReadTurn() {
    t_turn = m_pPrevious;
}

ProfileReadTurn* ProfileReadTurn::Current() {
    return t_turn;
}

void ProfileReadTurn::LookAgain() {
    for (ProfileReadTurn* turn = t_turn; turn != nullptr; turn = turn->m_pPrevious) {
        turn->m_seen.clear();
    }
}

const ProfileReadTurn::Seen* ProfileReadTurn::Find(std::string_view path,
                                                   std::uint64_t generation) const {
    for (const Seen& seen : m_seen) {
        if (seen.path == path) {
            const bool unchanged = !seen.changes || seen.watch->Unchanged(*seen.changes);
            return seen.generation == generation && unchanged ? &seen : nullptr;
        }
    }
    return nullptr;
}

void ProfileReadTurn::Remember(Seen seen) {
    const auto same = std::find_if(m_seen.begin(), m_seen.end(),
                                   [&](const Seen& each) { return each.path == seen.path; });
    if (same != m_seen.end()) {
        *same = std::move(seen);
    } else {
        m_seen.push_back(std::move(seen));
    }
}

ProfileChange* ProfileChange::Current() {
    return t_current;
}

ProfileChange::ProfileChange(const FileOperations& files)
    : m_operations(files), m_pPrevious(std::exchange(t_current, this)) {}

ProfileChange::~ProfileChange() {
    t_current = m_pPrevious;
}

void ProfileChange::Queue(const char* path, ProfileEdit edit) {
    auto file = std::find_if(m_files.begin(), m_files.end(),
                             [path](const PendingFile& pending) { return pending.path == path; });
    if (file == m_files.end()) {
        file = m_files.insert(m_files.end(), PendingFile{path, {}});
    }
    file->edits.push_back(std::move(edit));
}

const std::string* ProfileChange::Pending(const char* path, std::string_view section,
                                          std::string_view key) const {
    const CaseInsensitiveEqual same;
    for (const PendingFile& file : m_files) {
        if (file.path != path) {
            continue;
        }
        for (auto edit = file.edits.rbegin(); edit != file.edits.rend(); ++edit) {
            if (same(edit->section, section) && same(edit->key, key)) {
                return &edit->value;
            }
        }
    }
    return nullptr;
}

bool ProfileChange::Commit(ProfileSaveFailure* failure) {
    std::vector<PendingFile> files = std::exchange(m_files, {});
    for (const PendingFile& file : files) {
        if (const int error = Store(file.path, file.edits, m_operations); error != 0) {
            if (failure != nullptr) {
                *failure = {file.path, error};
            }
            return false;
        }
    }
    return true;
}

std::optional<std::string> ReadProfileValue(const char* path, std::string_view section,
                                            std::string_view key) {
    if (const ProfileChange* change = ProfileChange::Current()) {
        if (const std::string* pending = change->Pending(path, section, key)) {
            return *pending;
        }
    }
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
    ProfileEdit edit{std::string(section), std::string(key), std::string(value)};
    if (ProfileChange* change = ProfileChange::Current()) {
        change->Queue(path, std::move(edit));
        return true;
    }
    return Store(path, {std::move(edit)}, SystemFileOperations()) == 0;
}

std::uint64_t ProfileFileLooks() {
    return g_looks.load(std::memory_order_relaxed);
}
