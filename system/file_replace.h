// SPDX-License-Identifier: GPL-3.0-or-later
// One replacement of a file of the user's on disk: its new text made from the text it holds now,
// and put in its place atomically, under the lock that keeps other processes' writers out. The
// settings file (system/profile_replace.h) and the history (system/history_file.h) are written so.
#pragma once

#include <functional>
#include <string>

#include "system/file_operations.h"

// `edit` turns the text the file holds once the lock is had (empty when there is no file yet)
// into its new text. Creates the folder and the file as needed: one lock (".name.lock" beside
// the file, left in place), one new file (".name.new"), one fsync of it and one of its folder,
// one rename, each made through `files`. 0, or the errno of the step that failed, with the file
// as it was.
//
// A symbolic link in the file's place is followed only when it belongs to the writer or to
// root; another user's link is refused with EACCES. Run as root in another user's folder, every
// file made there (the lock, the new file, so the file itself) is that user's.
int ReplaceFileText(const std::string& path, const std::function<void(std::string& text)>& edit,
                    const FileOperations& files = SystemFileOperations());

// The same replacement with a text made without the file's old one, which is then not read.
int ReplaceFileWith(const std::string& path, const std::function<std::string()>& make,
                    const FileOperations& files = SystemFileOperations());
