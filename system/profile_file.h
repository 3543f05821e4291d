// Settings files in the Windows private-profile format, on disk. Safe from any thread; a read of
// a file that has not changed since the last read costs one stat, not a parse; a write replaces
// the file atomically, so a reader sees the old file or the new one, never a torn one. Writes
// from several processes are serialised by a lock file beside the file, held for the write
// alone; readers take no lock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The value of section/key in the file at path; nothing when there is no readable file, or it
// holds no such section or key.
std::optional<std::string> ReadProfileValue(const char* path, std::string_view section,
                                            std::string_view key);

// Sets section/key to value, creating the folder, the file, the section and the key as needed.
// False, with the file as it was, when the file cannot be written (read-only file or folder,
// full disk, not a file), and when the section, key or value holds a CR or LF (it would add
// lines of its own to the file).
bool WriteProfileValue(const char* path, std::string_view section, std::string_view key,
                       std::string_view value);
