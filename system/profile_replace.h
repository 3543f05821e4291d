// SPDX-License-Identifier: GPL-3.0-or-later
// One replacement of a settings file on disk: every edit of a change applied to the file as it
// is now, and the result put in its place atomically, under the lock that keeps other processes'
// writers out. Used by the settings-file engine (system/profile_file.h).
#pragma once

#include <string>
#include <vector>

#include "system/file_operations.h"

struct ProfileEdit {
    std::string section;
    std::string key;
    std::string value;
};

// Each edit sets section/key to value, in order, on the text the file holds when the lock is
// had. Creates the folder, the file, the section and the key as needed: one lock, one new file,
// one fsync of it and one of its folder, one rename, each made through `files`. 0, or the errno
// of the step that failed, with the file as it was.
//
// A symbolic link in the file's place is followed only when it belongs to the writer or to
// root; another user's link is refused with EACCES. Run as root in another user's folder, every
// file made there (the lock, the new file, so the settings file) is that user's.
int ReplaceProfileFile(const std::string& path, const std::vector<ProfileEdit>& edits,
                       const FileOperations& files = SystemFileOperations());
