// SPDX-License-Identifier: GPL-3.0-or-later
// The user's XDG autostart entries: desktop entries in $XDG_CONFIG_HOME/autostart that the
// desktop session starts when the user logs in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct AutostartEntry {
    std::string fileName;  // "name.desktop"
    std::string name;
    std::string comment;
    std::string icon;
    std::string executable;  // absolute path of the program to start, with no arguments (the
                             // entry's Exec, and its TryExec, which skips it once that is gone)
};

// The Exec value that runs `program` with no arguments: one argument in double quotes with the
// Desktop Entry rules' escapes (quoting, then the string type's backslash, then field codes).
// Nothing when no desktop entry can hold it (a control character would end or break the line).
std::optional<std::string> DesktopExecValue(std::string_view program);

// Where an entry of that file name lives.
std::string AutostartPath(const std::string& fileName);

// Writes the entry in place of any earlier one, atomically, creating the folder when it is
// missing. False with the reason in `error` when it cannot.
bool WriteAutostartEntry(const AutostartEntry& entry, std::string* error);

enum class RemoveResult { Removed, Absent, Failed };
RemoveResult RemoveAutostartEntry(const std::string& fileName, std::string* error);
