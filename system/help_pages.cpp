// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/help_pages.h"

#include <unistd.h>

#include <filesystem>
#include <utility>

// Builds the list of places a help page may be from the executable's path, then keeps those that
// can be read. Language comes before folder: for /usr/bin/foo and "de", foo.de.html is tried in
// /usr/share/foo/help and /usr/bin/help, and then foo.html in both.
std::vector<std::string> HelpPageCandidates(const std::string& exePath,
                                            const std::string& language) {
    const std::filesystem::path exe(exePath);
    const std::string name = exe.stem().string();
    const std::filesystem::path bin = exe.parent_path();
    const std::filesystem::path folders[] = {bin / ".." / "share" / name / "help", bin / "help"};
    std::vector<std::string> candidates;
    for (const std::string& page :
         language.empty()
             ? std::vector<std::string>{name + ".html"}
             : std::vector<std::string>{name + "." + language + ".html", name + ".html"}) {
        for (const std::filesystem::path& folder : folders) {
            // Normalizing works on the text alone, without looking at the disk:
            // "/usr/bin/../share" becomes "/usr/share" even if bin is a symbolic link.
            candidates.push_back((folder / page).lexically_normal().string());
        }
    }
    return candidates;
}

std::vector<std::string> ReadableHelpPages(const std::string& exePath,
                                           const std::string& language) {
    std::vector<std::string> readable;
    for (std::string& path : HelpPageCandidates(exePath, language)) {
        if (access(path.c_str(), R_OK) == 0) {
            readable.push_back(std::move(path));
        }
    }
    return readable;
}
