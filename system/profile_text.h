// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows private-profile format as text: what a file holds and how one value changes in it.
// No file access here, so the fuzz target and the benchmarks reach the format alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

// Section and key names compare without regard to case (ASCII letters only: the text is 8-bit
// in whatever code page the user wrote it).
struct CaseInsensitiveHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept;
};
struct CaseInsensitiveEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
};
struct CaseInsensitiveLess {
    bool operator()(std::string_view a, std::string_view b) const noexcept;
};

class ParsedProfile {
public:
    using Keys =
        std::unordered_map<std::string, std::string, CaseInsensitiveHash, CaseInsensitiveEqual>;
    using Sections =
        std::unordered_map<std::string, Keys, CaseInsensitiveHash, CaseInsensitiveEqual>;

    // Null when the section or the key is absent.
    const std::string* Find(std::string_view section, std::string_view key) const;
    const Sections& AllSections() const { return m_sections; }

private:
    friend ParsedProfile ParseProfile(std::string_view text);
    Sections m_sections;
};

// Reads any bytes at all; what is not a section line or a key line is ignored. Where a section or
// a key occurs twice, the first one counts.
ParsedProfile ParseProfile(std::string_view text);

// Optional blanks, an optional sign, decimal digits up to the first other character, taken as
// 32 bits (so "-1294967296" is 3000000000); no digits read as 0.
std::uint32_t ParseProfileInt(std::string_view text);

// True when the text holds neither CR nor LF, so that it stays on the one line it is written to.
bool FitsOnOneLine(std::string_view text);

// The text with section/key set to value: the key's own line rewritten, or the key added at the
// end of its section, or the section added at the end. Every other line stays as it was. The
// first section of that name is the one that counts, so it is the one changed. Section, key and
// value must each fit on one line.
std::string SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value);
