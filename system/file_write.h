// SPDX-License-Identifier: GPL-3.0-or-later
// Writing files whole: the folders a file goes in, and a descriptor written to its end.
#pragma once

#include <sys/types.h>

#include <string>

// Like mkdir -p: the folder and those above it that are missing, each made with `mode` (and, by
// root, given to the owner of the folder it is made in). False
// when one cannot be made, with errno telling why and `failed`, when given, naming it. Something
// other than a folder in the way is left for the file's own creation to report.
bool MakeFolders(const std::string& folder, mode_t mode, std::string* failed = nullptr);

// Run as root in another user's folder, gives a file just made there (its descriptor) to that
// user: otherwise the user could never write it again. Nothing for anyone else, whose files are
// their own.
void GiveToFoldersOwner(int fd, const std::string& folder);

// Writes all of text, going on after interruptions; false at the first error (errno tells).
bool WriteAll(int fd, const std::string& text);
