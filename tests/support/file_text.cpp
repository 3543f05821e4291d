// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/file_text.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

// Reads and writes files as unchanged bytes, dates a file's last write on the steady clock, and
// joins hourly pieces into one text. A failed read gives an empty string, while a failed write
// throws.
std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteWholeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::chrono::steady_clock::time_point LastWritten(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return {};
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto steadyNow = std::chrono::steady_clock::now();
    // The two clocks share no epoch, so only the age carries over. Written at 100.9 s and read at
    // 103.2 s, the age is 3 s - 0.7 s = 2.3 s; the negative nanoseconds correct the whole seconds.
    const auto age = std::chrono::seconds(now.tv_sec - status.st_mtim.tv_sec) +
                     std::chrono::nanoseconds(now.tv_nsec - status.st_mtim.tv_nsec);
    return steadyNow - std::chrono::duration_cast<std::chrono::steady_clock::duration>(age);
}

std::string MinuteFilesText(const std::string& folder) {
    std::vector<std::filesystem::path> pieces;
    std::error_code error;
    // A folder that cannot be opened sets the error and gives no entries, so the result is empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // "history-minutes-20270103T17Z.csv"; not one kept aside with a longer name.
        if (name.starts_with("history-minutes-") && name.ends_with("Z.csv") &&
            name.size() == std::string_view("history-minutes-20270103T17Z.csv").size()) {
            pieces.push_back(entry.path());
        }
    }
    // Their names are their hours: in name order, in time order.
    std::sort(pieces.begin(), pieces.end());
    std::string text;
    for (const auto& piece : pieces) {
        const std::string own = ReadWholeFile(piece.string());
        // "h\n1\n" and then "h\n2\n" give "h\n1\n2\n". In a piece without a newline, npos + 1
        // wraps to 0 and the whole piece is kept.
        text += text.empty() ? own : own.substr(std::min(own.size(), own.find('\n') + 1));
    }
    return text;
}
