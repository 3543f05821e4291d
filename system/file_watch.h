// SPDX-License-Identifier: GPL-3.0-or-later
// Changes of files as the kernel tells of them (inotify), so that a reader that keeps what it
// read of a file knows that it is still current without a system call. The file's folder is
// watched for the file's own name (written, replaced by a rename, created, deleted) and for the
// folder itself going (deleted, or renamed away and another put in its place); each notice moves
// the file's count. Safe from any thread. The notices are taken on a thread of the watch's own,
// asleep while no watched folder changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

class FileWatch {
public:
    // The watch of path, made by the first call; it lives as long as the process.
    static FileWatch& Of(const std::string& path);

    // Called before looking at the file: puts the watch in place if it is not (again, once its
    // folder has gone) and gives the count to keep with what is read of the file from now on.
    // Nothing when the kernel cannot tell of this file's changes (no inotify, its limit
    // reached, a folder on a network file system, a symbolic link): its reader looks each time.
    std::optional<std::uint64_t> Arm();

    // No change told of since Arm gave `count`: one atomic load.
    bool Unchanged(std::uint64_t count) const {
        return m_changes.load(std::memory_order_acquire) == count;
    }

    explicit FileWatch(std::string path);
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

private:
    friend class FileNotices;

    std::string m_path;
    std::string m_folder;
    std::string m_name;
    std::atomic<std::uint64_t> m_changes{0};
    int m_watch = -1;            // the folder's watch, under the notices' lock
    bool m_unwatchable = false;  // under the notices' lock: never asked again
};
