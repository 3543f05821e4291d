// SPDX-License-Identifier: GPL-3.0-or-later
// Settings files in the Windows private-profile format, on disk. Safe from any thread; a read of
// a file that has not changed since the last read costs no system call where the kernel tells
// of the file's changes (system/file_watch.h), one stat where it cannot; a write replaces
// the file atomically, so a reader sees the old file or the new one, never a torn one. Writes
// from several processes are serialised by a lock file beside the file, held for the write
// alone; readers take no lock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/profile_replace.h"

class FileWatch;
class ParsedProfile;

// The value of section/key in the file at path; nothing when there is no readable file, or it
// holds no such section or key. A change of this thread's that is not stored yet is seen here.
std::optional<std::string> ReadProfileValue(const char* path, std::string_view section,
                                            std::string_view key);

// Sets section/key to value, creating the folder, the file, the section and the key as needed.
// False, with the file as it was, when the file cannot be written (read-only file or folder,
// full disk, not a file), and when the section, key or value holds a CR or LF (it would add
// lines of its own to the file). While a ProfileChange of this thread lives, the write joins it
// instead (true unless the text is refused).
bool WriteProfileValue(const char* path, std::string_view section, std::string_view key,
                       std::string_view value);

struct ProfileSaveFailure {
    std::string path;  // as the writes named it
    int errorNumber = 0;
};

// Groups the calling thread's writes while it lives, so that a choice of several keys is stored
// whole or not at all: Commit stores them as one replacement of each file, every key merged into
// the file as it is on disk then, so that a key another process wrote meanwhile is kept. What
// is not committed is dropped. Each file is replaced through `files`.
class ProfileChange {
public:
    explicit ProfileChange(const FileOperations& files = SystemFileOperations());
    ~ProfileChange();
    ProfileChange(const ProfileChange&) = delete;
    ProfileChange& operator=(const ProfileChange&) = delete;

    // True when every file took its writes (or there were none). False, with the file that could
    // not and why, when one could not: that file is exactly as it was. Either way the change is
    // empty afterwards.
    bool Commit(ProfileSaveFailure* failure);

    // The calling thread's innermost change, if any.
    static ProfileChange* Current();
    void Queue(const char* path, ProfileEdit edit);
    // The newest value queued for section/key in that file; null when none is.
    const std::string* Pending(const char* path, std::string_view section,
                               std::string_view key) const;

private:
    struct PendingFile {
        std::string path;
        std::vector<ProfileEdit> edits;
    };
    std::vector<PendingFile> m_files;  // in the order of their first write
    const FileOperations& m_operations;
    ProfileChange* m_pPrevious;
};

// Where the kernel cannot tell of a file's changes: while one of these lives, the calling thread
// looks at each such file once (one stat): its reads take what the first one found, so that a
// turn of reads (a timer's tick reading every selection) costs one look however many keys it
// reads. A write of this process is seen at once; another process's change at the next turn
// (where the kernel tells of changes, at the next read after its notice). Turns nest; a new one,
// and LookAgain, make the enclosing ones look again, since an event loop may have run between
// their reads.
class ProfileReadTurn {
public:
    ProfileReadTurn();
    ~ProfileReadTurn();
    ProfileReadTurn(const ProfileReadTurn&) = delete;
    ProfileReadTurn& operator=(const ProfileReadTurn&) = delete;

    // The calling thread's innermost turn, if any.
    static ProfileReadTurn* Current();
    // The calling thread's turns forget what they have seen.
    static void LookAgain();

    struct Seen {
        std::string path;
        std::uint64_t generation;                      // of the process's writes, when looked
        std::shared_ptr<const ParsedProfile> profile;  // null: no readable file
        const FileWatch* watch;                        // what tells of the file's changes
        std::optional<std::uint64_t> changes;          // its count at the look; none: unwatched
    };
    const Seen* Find(std::string_view path, std::uint64_t generation) const;
    void Remember(Seen seen);

private:
    std::vector<Seen> m_seen;
    ProfileReadTurn* m_pPrevious;
};
