// SPDX-License-Identifier: GPL-3.0-or-later
// Tests only: a kernel that tells of no file, as where inotify cannot be had, and waiting for the
// notices the watch has taken.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// While one lives, no file can be watched: FileWatch::Arm answers nothing, and what was armed
// before counts as changed.
class ScopedFileWatchUnavailable {
public:
    ScopedFileWatchUnavailable();
    ~ScopedFileWatchUnavailable();
    ScopedFileWatchUnavailable(const ScopedFileWatchUnavailable&) = delete;
    ScopedFileWatchUnavailable& operator=(const ScopedFileWatchUnavailable&) = delete;
};

// The notices taken of path so far (0 for a path never watched).
std::uint64_t FileNoticesTaken(const std::string& path);

// Until more than `count` notices of path have been taken, or at once when no watch of path is in
// place (the next read looks at the file then); false when `limit` passes first.
bool WaitForFileNotice(const std::string& path, std::uint64_t count,
                       std::chrono::milliseconds limit);
