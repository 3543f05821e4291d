// SPDX-License-Identifier: GPL-3.0-or-later
// A folder of our own for profile files, and a child process to run a write in.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "winapi/private_profile.h"

// A folder that an unprivileged user can enter, removed afterwards.
class ProfileFolder : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tethrin-profile-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        std::filesystem::permissions(m_folder, std::filesystem::perms(0755));
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::permissions(m_folder, std::filesystem::perms(0755), ignored);
        std::filesystem::remove_all(m_folder, ignored);
    }

    std::string Path(const char* name = "tethrin.INI") const { return (m_folder / name).string(); }

    static std::string Read(const char* section, const char* key, const char* defaultText,
                            const std::string& path) {
        char buffer[4096];
        const DWORD n =
            GetPrivateProfileString(section, key, defaultText, buffer, sizeof buffer, path.c_str());
        return std::string(buffer, n);
    }

    // Names in the folder other than the profile and the lock file that every write keeps
    // beside it: a failed or finished write leaves none.
    std::vector<std::string> Leftovers(const char* name = "tethrin.INI") const {
        // Appended: a literal put in front of a temporary string gives GCC 12 a false -Wrestrict.
        const std::string lock = std::string(".").append(name).append(".lock");
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
            const std::string found = entry.path().filename().string();
            if (found != name && found != lock) {
                names.push_back(found);
            }
        }
        return names;
    }

    std::filesystem::path m_folder;
};

// Runs body in a child process, as an unprivileged user when asked and we are root (root reads
// and writes past permissions). Returns the child's exit status.
inline int InChild(const std::function<int()>& body, bool unprivileged = false) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (unprivileged && geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
                _exit(100);
            }
        }
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}
