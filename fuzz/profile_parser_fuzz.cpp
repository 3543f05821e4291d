// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes parse without a crash; several writes of fuzzed sections, keys and values into them
// each keep every line they do not own byte for byte, add only their own lines, read back, and
// leave every other value as it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "system/profile_text.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The lines of a text, each with its line end.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::size_t length = newline == std::string_view::npos ? text.size() : newline + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

std::string_view LineEndOfFile(std::string_view text) {
    const std::size_t newline = text.find('\n');
    return newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r' ? "\r\n"
                                                                                         : "\n";
}

// What follows a line's content: its line end, or the CR that an open last line stops with.
std::string_view EndOf(std::string_view line) {
    if (line.ends_with("\r\n")) {
        return line.substr(line.size() - 2);
    }
    return line.ends_with('\n') || line.ends_with('\r') ? line.substr(line.size() - 1)
                                                        : std::string_view();
}

// The new text is the old one with, at one place, the key's line rewritten (keeping its line
// end), or an open last line closed, and no more than a blank line, the section's header and the
// key's line added.
void RequireOnlyOwnLinesChanged(std::string_view before, std::string_view after,
                                std::string_view section, std::string_view key,
                                std::string_view value) {
    const std::vector<std::string_view> old = Lines(before);
    const std::vector<std::string_view> now = Lines(after);
    std::size_t prefix = 0;
    while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < old.size() - prefix && suffix < now.size() - prefix &&
           old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix]) {
        ++suffix;
    }
    const std::vector<std::string_view> removed(old.begin() + prefix, old.end() - suffix);
    std::vector<std::string_view> added(now.begin() + prefix, now.end() - suffix);
    const std::string entry = std::string(key) + "=" + std::string(value);
    Require(removed.size() <= 1);
    if (removed.size() == 1) {
        const std::string_view line = removed.front();
        const auto match = std::find_if(added.begin(), added.end(), [&](std::string_view a) {
            const bool rewritten = a == entry + std::string(EndOf(line));
            const bool closed = !line.ends_with('\n') && a.starts_with(line) &&
                                (a.substr(line.size()) == "\n" || a.substr(line.size()) == "\r\n");
            return rewritten || closed;
        });
        Require(match != added.end());
        added.erase(match);
    }
    const std::string lineEnd(LineEndOfFile(before));
    const std::string own[] = {entry + lineEnd, "[" + std::string(section) + "]" + lineEnd,
                               lineEnd};
    Require(added.size() <= 3);
    for (const std::string_view line : added) {
        Require(std::find(std::begin(own), std::end(own), line) != std::end(own));
    }
}

// A name or value that the format gives back as written.
bool ReadsBackAsSection(std::string_view s) {
    return s.find(']') == std::string_view::npos &&
           (s.empty() || (!IsBlank(s.front()) && !IsBlank(s.back())));
}
bool ReadsBackAsKey(std::string_view k) {
    return k.find('=') == std::string_view::npos &&
           (k.empty() ||
            (!IsBlank(k.front()) && !IsBlank(k.back()) && k.front() != '[' && k.front() != ';'));
}
bool ReadsBackAsValue(std::string_view v) {
    const bool quoted =
        v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
    return !quoted && (v.empty() || (!IsBlank(v.front()) && !IsBlank(v.back())));
}

std::size_t KeyCount(const ParsedProfile& profile) {
    std::size_t count = 0;
    for (const auto& [section, keys] : profile.AllSections()) {
        count += keys.size();
    }
    return count;
}

// Some text from the plan: the characters that matter to the format, and ordinary letters.
std::string Fragment(FuzzedDataProvider& plan) {
    static constexpr char kAlphabet[] = {' ',  '\t', '[',  ']', '=', ';', '"', '\'',
                                         '\r', '\n', '\0', 'a', 'B', 'z', '0', '\xff'};
    std::string text;
    const std::size_t length = plan.ConsumeIntegralInRange<std::size_t>(0, 6);
    for (std::size_t i = 0; i < length; ++i) {
        text.push_back(
            kAlphabet[plan.ConsumeIntegralInRange<std::size_t>(0, sizeof kAlphabet - 1)]);
    }
    return text;
}

// A name the text already holds (in another case, perhaps), one of the program's, or new text.
std::string Name(FuzzedDataProvider& plan, const std::vector<std::string>& known,
                 std::string_view program) {
    std::string name;
    switch (plan.ConsumeIntegralInRange<int>(0, 2)) {
        case 0:
            if (!known.empty()) {
                name = known[plan.ConsumeIntegralInRange<std::size_t>(0, known.size() - 1)];
                const auto caseFlips = plan.ConsumeIntegral<std::uint32_t>();
                for (std::size_t i = 0; i < name.size() && i < 32; ++i) {
                    if ((caseFlips >> i & 1U) != 0 &&
                        std::isalpha(static_cast<unsigned char>(name[i]))) {
                        name[i] = static_cast<char>(name[i] ^ 0x20);
                    }
                }
            }
            break;
        case 1:
            name = program;
            break;
        default:
            break;
    }
    return name + Fragment(plan);
}

template <typename Map>
std::vector<std::string> NamesOf(const Map& map) {
    std::vector<std::string> names;
    for (const auto& [name, unused] : map) {
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());  // the same input makes the same choices
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The plan of writes comes from the input's last bytes, so a profile in the corpus stays
    // (nearly) whole as the text written into.
    const std::size_t planSize = std::min<std::size_t>(size, 64);
    FuzzedDataProvider plan(data + size - planSize, planSize);
    std::string text(reinterpret_cast<const char*>(data), size - planSize);

    const int writes = plan.ConsumeIntegralInRange<int>(1, 4);
    for (int w = 0; w < writes; ++w) {
        const ParsedProfile before = ParseProfile(text);
        for (const auto& [section, keys] : before.AllSections()) {
            for (const auto& [key, value] : keys) {
                static_cast<void>(ParseProfileInt(value));
            }
        }
        const std::string section = Name(plan, NamesOf(before.AllSections()), "Properties");
        const auto* keysOfSection = [&]() -> const ParsedProfile::Keys* {
            const auto found = before.AllSections().find(section);
            return found == before.AllSections().end() ? nullptr : &found->second;
        }();
        const std::string key = Name(
            plan, keysOfSection != nullptr ? NamesOf(*keysOfSection) : std::vector<std::string>{},
            "Default Host");
        const std::string value = "v" + Fragment(plan) + (plan.ConsumeBool() ? "" : "1");
        if (!FitsOnOneLine(section) || !FitsOnOneLine(key) || !FitsOnOneLine(value)) {
            continue;  // refused by the writer: it would add lines of its own
        }

        std::string after = SetProfileValue(text, section, key, value);
        RequireOnlyOwnLinesChanged(text, after, section, key, value);
        if (ReadsBackAsSection(section) && ReadsBackAsKey(key) && ReadsBackAsValue(value)) {
            const ParsedProfile parsed = ParseProfile(after);
            const std::string* written = parsed.Find(section, key);
            Require(written != nullptr && *written == value);
            const CaseInsensitiveEqual equal;
            for (const auto& [s, keys] : before.AllSections()) {
                for (const auto& [k, old] : keys) {
                    if (!(equal(s, section) && equal(k, key))) {
                        const std::string* now = parsed.Find(s, k);
                        Require(now != nullptr && *now == old);
                    }
                }
            }
            const std::size_t keysBefore = KeyCount(before);
            const std::size_t keysAfter = KeyCount(parsed);
            Require(keysAfter == keysBefore || keysAfter == keysBefore + 1);
        }
        text = std::move(after);
    }
    return 0;
}
