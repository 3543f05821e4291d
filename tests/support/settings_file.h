// SPDX-License-Identifier: GPL-3.0-or-later
// A settings file changed behind the program's back, as the user or another process would, each
// call returning once the kernel's notice of the change has reached this process's reads.
#pragma once

#include <string>

// Removes the file if it is there.
void RemoveSettingsFile(const std::string& path);
// Writes the file's text in place, as an editor does.
void HandEditSettingsFile(const std::string& path, const std::string& text);
