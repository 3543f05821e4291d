// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/file_text.h"

#include <sys/stat.h>
#include <time.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

// Reads and replaces whole files in binary mode, and puts a file's modification time on the steady
// clock so that it can be compared with other steady-clock stamps.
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
    // The age is taken on the wall clock, where st_mtim lives. The nanosecond part may be
    // negative: from 8 s 900 ns to 10 s 100 ns is 2 s minus 800 ns.
    const auto age = std::chrono::seconds(now.tv_sec - status.st_mtim.tv_sec) +
                     std::chrono::nanoseconds(now.tv_nsec - status.st_mtim.tv_nsec);
    return steadyNow - std::chrono::duration_cast<std::chrono::steady_clock::duration>(age);
}
