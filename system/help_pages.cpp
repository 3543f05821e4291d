// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/help_pages.h"

#include <unistd.h>

#include <filesystem>
#include <utility>

std::vector<std::string> HelpPageCandidates(const std::string& exePath) {
    const std::filesystem::path exe(exePath);
    const std::string name = exe.stem().string();
    const std::filesystem::path bin = exe.parent_path();
    return {(bin / ".." / "share" / name / "help" / (name + ".html")).lexically_normal().string(),
            (bin / "help" / (name + ".html")).lexically_normal().string()};
}

std::vector<std::string> ReadableHelpPages(const std::string& exePath) {
    std::vector<std::string> readable;
    for (std::string& path : HelpPageCandidates(exePath)) {
        if (access(path.c_str(), R_OK) == 0) {
            readable.push_back(std::move(path));
        }
    }
    return readable;
}
