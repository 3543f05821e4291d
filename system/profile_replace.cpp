// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/profile_replace.h"

#include <atomic>

#include "system/file_replace.h"
#include "system/profile_replace_testing.h"
#include "system/profile_text.h"

namespace {

// Goes up only after a replacement that returned 0. Relaxed order is enough, as no other data is
// published through it.
std::atomic<unsigned long long> g_replacements{0};

}  // namespace

int ReplaceProfileFile(const std::string& path, const std::vector<ProfileEdit>& edits,
                       const FileOperations& files) {
    const int error = ReplaceFileText(
        path,
        [&edits](std::string& text) {
            // Each edit works on the text the one before it left, so when two edits name the same
            // key the later value stands.
            for (const ProfileEdit& edit : edits) {
                text = SetProfileValue(text, edit.section, edit.key, edit.value);
            }
        },
        files);
    if (error == 0) {
        g_replacements.fetch_add(1, std::memory_order_relaxed);
    }
    return error;
}

unsigned long long ProfileReplacements() {
    return g_replacements.load(std::memory_order_relaxed);
}
