// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/user_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

// Gives an empty string for an unset, empty or relative value, so callers need one test to choose
// their fallback.
std::string AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? value : "";
}

}  // namespace

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') {
        return home;
    }
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // A user without an entry gives 0 with found null, so both are tested. pw_dir points into
    // buffer and is copied into the returned string before buffer goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return "/";
}

std::string ConfigHome() {
    std::string folder = AbsoluteVariable("XDG_CONFIG_HOME");
    return folder.empty() ? HomeFolder() + "/.config" : folder;
}

std::string StateHome() {
    std::string folder = AbsoluteVariable("XDG_STATE_HOME");
    return folder.empty() ? HomeFolder() + "/.local/state" : folder;
}

std::string RuntimeDir() {
    return AbsoluteVariable("XDG_RUNTIME_DIR");
}

std::string ExecutablePath() {
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink adds no terminator and cuts a long path without an error, so a full buffer counts
    // as failure: 4095 bytes are kept, 4096 give an empty path.
    path.resize(n > 0 && static_cast<std::size_t>(n) < path.size() ? static_cast<std::size_t>(n)
                                                                   : 0);
    return path;
}
