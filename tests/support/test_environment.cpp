// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/test_environment.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

// Makes a uniquely named folder and points this process's XDG variables at it; the returned path
// is what RemoveConfigHome later deletes whole.
std::string IsolateConfigHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tethrin-test-XXXXXX").string();
    // mkdtemp writes the real name over the X's in the string's own buffer.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary XDG_CONFIG_HOME");
    }
    setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
    // The history file too stays inside the run's folder.
    setenv("XDG_STATE_HOME", (pattern + "/state").c_str(), 1);
    return pattern;
}

void RemoveConfigHome(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}
