// The private-profile functions on an INI file in the Windows format. Safe from any thread; a read
// of a file that has not changed since the last read costs one stat, not a parse; a write
// replaces the file atomically, so a reader sees the old file or the new one, never a torn one.
// Writes from several processes are serialised by a lock file beside the profile, held for the
// write alone; readers take no lock.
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

// The steps of a write that a test can make fail.
enum class ProfileWriteStep { Lock, Create, Write, Sync, Close, Rename };

// While one of these lives, every write fails at that step with EIO (tests only).
class ScopedProfileWriteFailure {
public:
    explicit ScopedProfileWriteFailure(ProfileWriteStep step);
    ~ScopedProfileWriteFailure();
    ScopedProfileWriteFailure(const ScopedProfileWriteFailure&) = delete;
    ScopedProfileWriteFailure& operator=(const ScopedProfileWriteFailure&) = delete;
};

// While one of these lives, file times are taken to move in steps of that many nanoseconds
// instead of the system clock's own; a negative step is the system clock's own (tests only).
class ScopedProfileClockStep {
public:
    explicit ScopedProfileClockStep(long long nanoseconds);
    ~ScopedProfileClockStep();
    ScopedProfileClockStep(const ScopedProfileClockStep&) = delete;
    ScopedProfileClockStep& operator=(const ScopedProfileClockStep&) = delete;
};
