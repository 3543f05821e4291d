// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/settings_file.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>

#include "system/file_watch_testing.h"
#include "tests/support/file_text.h"

namespace {

// Long, so that only a notice that never comes fails.
constexpr std::chrono::seconds kNoticeLimit{30};

// Reports a notice that never comes as a test failure: a false from the wait becomes an exception
// naming the file.
void AwaitNotice(const std::string& path, std::uint64_t before) {
    if (!WaitForFileNotice(path, before, kNoticeLimit)) {
        throw std::runtime_error("no notice of the change of " + path);
    }
}

}  // namespace

void RemoveSettingsFile(const std::string& path) {
    // Read before the change: a count read afterwards could already include this notice.
    const std::uint64_t before = FileNoticesTaken(path);
    // A failed unlink, as on a missing file, removes nothing, so no notice would come.
    if (::unlink(path.c_str()) == 0) {
        AwaitNotice(path, before);
    }
}

void HandEditSettingsFile(const std::string& path, const std::string& text) {
    const std::uint64_t before = FileNoticesTaken(path);
    WriteWholeFile(path, text);
    AwaitNotice(path, before);
}
