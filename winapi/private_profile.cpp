// SPDX-License-Identifier: GPL-3.0-or-later
#include "winapi/private_profile.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "system/profile_file.h"
#include "system/profile_text.h"

namespace {

// Turns a null argument into an absent value, so both readers fall back to their default and null
// never reaches the profile engine.
std::optional<std::string> Read(const char* section, const char* key, const char* path) {
    if (section == nullptr || key == nullptr || path == nullptr) {
        return std::nullopt;
    }
    return ReadProfileValue(path, section, key);
}

}  // namespace

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultText,
                              char* buffer, DWORD size, const char* path) {
    // There is no room even for the NUL, so the buffer stays untouched. The check also keeps size
    // - 1 below from wrapping round.
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    const std::optional<std::string> value = Read(section, key, path);
    const std::string_view text = value                    ? std::string_view(*value)
                                  : defaultText != nullptr ? std::string_view(defaultText)
                                                           : std::string_view();
    // One place is kept for the NUL: with size 4 the text "abcdef" is stored as "abc" and 3 is
    // returned.
    const std::size_t copied = std::min<std::size_t>(text.size(), size - 1);
    std::copy_n(text.data(), copied, buffer);
    buffer[copied] = '\0';
    return static_cast<DWORD>(copied);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                          const char* path) {
    const std::optional<std::string> value = Read(section, key, path);
    // A key without digits gives 0, not the default. A default of -1 comes back as the largest
    // UINT.
    return value ? ParseProfileInt(*value) : static_cast<UINT>(defaultValue);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* path) {
    // A null key or value, which deletes entries on Windows, is refused here.
    if (section == nullptr || key == nullptr || value == nullptr || path == nullptr) {
        return FALSE;
    }
    return WriteProfileValue(path, section, key, value) ? TRUE : FALSE;
}
