// Any bytes parse without a crash, and a write into them reads back while every other value
// stays as it was.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/profile_text.h"

namespace {

struct Target {
    const char* section;
    const char* key;
};

constexpr Target kTargets[] = {
    {"Properties", "Default Host"},
    {"properties", "INTERVAL"},
    {"Hosts", "Host0"},
    {"Advanced", "Time Server"},
    {"", ""},
    {"S", "k"},
};

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ParsedProfile before = ParseProfile(text);
    for (const auto& [section, keys] : before.AllSections()) {
        for (const auto& [key, value] : keys) {
            static_cast<void>(ParseProfileInt(value));
        }
    }

    const Target& target = kTargets[size % std::size(kTargets)];
    const std::string value = "fuzz value " + std::to_string(size);
    const ParsedProfile after =
        ParseProfile(SetProfileValue(text, target.section, target.key, value));

    const std::string* written = after.Find(target.section, target.key);
    Require(written != nullptr && *written == value);
    const CaseInsensitiveEqual equal;
    std::size_t keysBefore = 0;
    for (const auto& [section, keys] : before.AllSections()) {
        for (const auto& [key, old] : keys) {
            ++keysBefore;
            if (equal(section, target.section) && equal(key, target.key)) {
                continue;
            }
            const std::string* now = after.Find(section, key);
            Require(now != nullptr && *now == old);
        }
    }
    std::size_t keysAfter = 0;
    for (const auto& [section, keys] : after.AllSections()) {
        keysAfter += keys.size();
    }
    Require(keysAfter == keysBefore || keysAfter == keysBefore + 1);
    return 0;
}
