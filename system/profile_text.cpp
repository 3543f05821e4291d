// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/profile_text.h"

#include <algorithm>

namespace {

// Folds only A to Z. Going through unsigned char keeps bytes above 0x7F positive and unchanged,
// and since the hash, equality and order below all use this one function, they agree on which
// names are the same.
unsigned char Lower(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Strips spaces and tabs only, so other control characters stay part of a name or value. The
// result is a view into the caller's text, not a copy.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Hand-edited files quote values; the quotes are not part of the value.
std::string_view Unquote(std::string_view value) {
    // The size check keeps a lone quote from counting as both the opening and the closing one. One
    // matching pair comes off: "a" in double quotes gives a, while a value that opens with " and
    // ends with ' stays whole.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// Both views point into the line given to Classify, so they must be copied before that text goes
// away or changes.
struct ProfileLine {
    enum Kind { Other, Section, Entry } kind = Other;
    std::string_view name;
    std::string_view value;
};

ProfileLine Classify(std::string_view line) {
    const std::string_view text = Trim(line);
    if (text.empty() || text.front() == ';') {
        return {};
    }
    // Whatever follows the first ] is dropped, so "[ A ] x" names section A. The bracket at
    // position 0 means close is at least 1, and close - 1 cannot wrap; "[]" gives an empty name.
    if (text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) {
            return {};
        }
        return {ProfileLine::Section, Trim(text.substr(1, close - 1)), {}};
    }
    // Only the first = splits the line: "a=b=c" is key a with value b=c. A line that starts with =
    // is still an entry, with an empty name.
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        return {};
    }
    return {ProfileLine::Entry, Trim(text.substr(0, equals)),
            Unquote(Trim(text.substr(equals + 1)))};
}

// One line of the text: [begin, contentEnd) is the line without its line end, [begin, end) with it.
struct LineSpan {
    std::size_t begin;
    std::size_t contentEnd;
    std::size_t end;
};

// Calls visit for each line until it returns false. Text that ends in LF yields no empty line
// after it. For "a\r\nb" the spans are {0, 1, 3} and {3, 4, 4}.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t newline = text.find('\n', begin);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
        std::size_t contentEnd = newline == std::string_view::npos ? text.size() : newline;
        // The comparison with begin keeps an empty line from looking at a byte of the line before
        // it. A last line that ends in a bare CR loses that CR from its content too.
        if (contentEnd > begin && text[contentEnd - 1] == '\r') {
            --contentEnd;
        }
        if (!visit(LineSpan{begin, contentEnd, end})) {
            return;
        }
        begin = end;
    }
}

std::string_view Content(std::string_view text, const LineSpan& line) {
    return text.substr(line.begin, line.contentEnd - line.begin);
}

// Lines added to a file end the way its first line does; a new file gets LF.
std::string_view LineEndOf(std::string_view text) {
    // A newline at position 0 has no byte before it, hence the check before the index.
    const std::size_t newline = text.find('\n');
    return newline != std::string_view::npos && newline > 0 && text[newline - 1] == '\r' ? "\r\n"
                                                                                         : "\n";
}

}  // namespace

// Hashes the folded bytes because unordered_map needs names that compare equal to have equal
// hashes; "Key" and "KEY" must land in the same bucket.
std::size_t CaseInsensitiveHash::operator()(std::string_view text) const noexcept {
    std::size_t hash = 14695981039346656037ULL;  // FNV-1a
    for (char c : text) {
        hash = (hash ^ Lower(c)) * 1099511628211ULL;
    }
    return hash;
}

bool CaseInsensitiveEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Orders by unsigned byte value, so bytes above 0x7F sort after all ASCII ones, and a name that is
// a prefix of another sorts first.
bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const noexcept {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

// The transparent hash and equality let both lookups run on the views without building strings.
// The pointer refers into this object and lasts no longer than it does.
const std::string* ParsedProfile::Find(std::string_view section, std::string_view key) const {
    const auto keys = m_sections.find(section);
    if (keys == m_sections.end()) {
        return nullptr;
    }
    const auto entry = keys->second.find(key);
    return entry == keys->second.end() ? nullptr : &entry->second;
}

ParsedProfile ParseProfile(std::string_view text) {
    ParsedProfile profile;
    // Null before the first section and inside a repeated one: those keys count nowhere.
    ParsedProfile::Keys* current = nullptr;
    ForEachLine(text, [&](const LineSpan& span) {
        const ProfileLine line = Classify(Content(text, span));
        if (line.kind == ProfileLine::Section) {
            // A repeated name, in whatever case, is not inserted, which turns current off until
            // the next new section. The pointer survives later insertions because a rehash of
            // unordered_map does not move its elements.
            const auto [section, inserted] = profile.m_sections.try_emplace(std::string(line.name));
            current = inserted ? &section->second : nullptr;
        } else if (line.kind == ProfileLine::Entry && current != nullptr) {
            // try_emplace leaves an existing key alone, so with "x=1" and then "X=2" in one
            // section, Find gives 1.
            current->try_emplace(std::string(line.name), line.value);
        }
        return true;
    });
    return profile;
}

std::uint32_t ParseProfileInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        ++i;
    }
    std::uint32_t value = 0;  // unsigned, so overflow wraps as 32-bit arithmetic does
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10U + static_cast<std::uint32_t>(text[i] - '0');
    }
    // Negation wraps modulo 2^32 as well: "-1" gives 4294967295, and a caller that wants a signed
    // number gets -1 back by converting to int32_t.
    return negative ? 0U - value : value;
}

bool FitsOnOneLine(std::string_view text) {
    return text.find_first_of("\r\n") == std::string_view::npos;
}

// One pass finds either the key line to replace or the place to insert at. Both are offsets into
// text, and they hold for the copy in result because a single edit is made to it.
std::string SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value) {
    const CaseInsensitiveEqual equal;
    const std::string_view lineEnd = LineEndOf(text);
    std::string entry;
    entry.append(key).append("=").append(value);

    bool inSection = false;
    bool sectionFound = false;
    std::size_t insertAt = 0;  // just after the section's header or its last key line
    std::size_t replaceBegin = std::string_view::npos;
    std::size_t replaceEnd = 0;
    ForEachLine(text, [&](const LineSpan& span) {
        const ProfileLine line = Classify(Content(text, span));
        if (line.kind == ProfileLine::Section) {
            if (inSection) {
                return false;  // past the end of the first section of that name
            }
            if (equal(line.name, section)) {
                inSection = sectionFound = true;
                insertAt = span.end;
            }
        } else if (line.kind == ProfileLine::Entry && inSection) {
            if (equal(line.name, key)) {
                replaceBegin = span.begin;
                // Stopping at contentEnd keeps the line's own ending. Blanks around the = and
                // quotes on the old value go, as the whole content becomes key=value with the key
                // spelled as the caller gave it.
                replaceEnd = span.contentEnd;
                return false;
            }
            // Only key lines move the insertion point, so blank lines and comments that trail a
            // section stay below the new key. Setting A/y to 2 in "[A]\nx=1\n\n[B]\n" inserts at
            // 8, right after x=1.
            insertAt = span.end;
        }
        return true;
    });

    std::string result(text);
    if (replaceBegin != std::string_view::npos) {
        result.replace(replaceBegin, replaceEnd - replaceBegin, entry);
        return result;
    }
    // A last line without its line end is closed first; one that stops after its CR needs only
    // the LF, or the CR would become part of its value.
    const bool endsOpen = !text.empty() && text.back() != '\n';
    const std::string_view closing = endsOpen && text.back() == '\r' ? "\n" : lineEnd;
    if (sectionFound) {
        std::string added;
        // The open last line needs closing only when the new key goes directly after it: "[A]"
        // becomes "[A]\nx=1\n". Anywhere earlier, the insertion point already follows a line end.
        if (insertAt == text.size() && endsOpen) {
            added.append(closing);
        }
        added.append(entry).append(lineEnd);
        result.insert(insertAt, added);
        return result;
    }
    if (endsOpen) {
        result.append(closing);
    }
    // Sets the new section off with a blank line, except in an empty file, which starts with the
    // header: "b" becomes "b\n\n[A]\nx=1\n".
    if (!text.empty()) {
        result.append(lineEnd);
    }
    result.append("[").append(section).append("]").append(lineEnd);
    result.append(entry).append(lineEnd);
    return result;
}
