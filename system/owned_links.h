// SPDX-License-Identifier: GPL-3.0-or-later
// The rule for symbolic links in the user's folders, for every file the program writes there:
// a link says where the writer's data goes only when it is the writer's own or root's (as the
// kernel's protected_symlinks rule does in shared folders). Another user's link is refused.
#pragma once

#include <sys/stat.h>

#include <string>

#include "system/file_descriptor.h"

// Whether a link with this status may be followed by this process.
bool MayFollowLink(const struct stat& link);

// Opens `path` with `flags` (O_CLOEXEC and O_NOCTTY added), following only links the rule
// allows, each checked on the link that is followed (opened as itself, never looked up twice),
// and only to a regular file. Invalid, with errno set, otherwise: EACCES for another user's link,
// EINVAL for what is not a regular file, ELOOP for too many links.
FileDescriptor OpenFollowingOwnLinks(std::string path, int flags, mode_t mode = 0600);
