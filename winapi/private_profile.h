// SPDX-License-Identifier: GPL-3.0-or-later
// The private-profile functions on an INI file in the Windows format, over the settings-file
// engine (system/profile_file.h): safe from any thread, a read of an unchanged file costs one
// stat, every write replaces the file atomically.
#pragma once

#include "winapi/win_types.h"

// Copies the value (or the default when the key is absent; a null default is the empty text)
// into buffer, at most size - 1 characters and a terminating NUL. Returns the number copied.
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultText,
                              char* buffer, DWORD size, const char* path);

// The value as optional blanks, an optional sign and decimal digits up to the first other
// character, taken as 32 bits; no digits read as 0. The default when the key is absent.
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* path);

// Creates the folder, the file, the section and the key as needed. FALSE, with the file as it
// was, when the file cannot be written (read-only file or folder, full disk, not a file), and
// when the section, key or value holds a CR or LF (it would add lines of its own to the file).
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* path);
