// SPDX-License-Identifier: GPL-3.0-or-later
// The private-profile format as text: reading as a Windows user would expect, integers, and a
// write that changes only what it must.
#include "system/profile_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

// Works on profile texts in memory, without touching a file: parsing, integer conversion, and
// setting one value. This helper parses a text and copies the found value out before the parsed
// profile goes away, giving nullopt for an absent key. The read cases call it directly; the write
// cases set a value and read the result back through it, so parser and writer must agree. The
// integer and sorting tests stand apart from it.
std::optional<std::string> Lookup(std::string_view text, std::string_view section,
                                  std::string_view key) {
    const ParsedProfile profile = ParseProfile(text);
    const std::string* value = profile.Find(section, key);
    return value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
}

// An expected nullopt means the key is absent, while an empty string means it is present without a
// value. The text is a std::string because one case holds a NUL byte.
struct ReadCase {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of
    // its raw bytes.
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class ProfileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, FindsWhatAWindowsUserWouldExpect) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(Lookup(c.text, c.section, c.key), c.expected);
}

using std::nullopt;
using namespace std::string_literals;

// Blanks around names and values go, and one matching pair of quotes is removed after that, so
// blanks inside the quotes stay. The first of repeated keys wins, and so does the first of
// repeated sections: j in the second [s] is not found. A header without its closing bracket is
// skipped like any line without an equals sign, so the keys after it still belong to the section
// before. The s suffix on the NUL case keeps the bytes after the NUL.
INSTANTIATE_TEST_SUITE_P(
    Format, ProfileRead,
    testing::Values(
        ReadCase{"Plain", "[Properties]\nInterval=60\n", "Properties", "Interval", "60"},
        ReadCase{"NamesIgnoreCase", "[PROPERTIES]\ndefault HOST=a\n", "Properties", "Default Host",
                 "a"},
        ReadCase{"BlanksAroundNamesAndValues", "  [ Properties ]  \n\t Default Host \t=  x y \n",
                 "Properties", "Default Host", "x y"},
        ReadCase{"DoubleQuotes", "[S]\nk=\" padded \"\n", "S", "k", " padded "},
        ReadCase{"SingleQuotes", "[S]\nk='v'\n", "S", "k", "v"},
        ReadCase{"UnmatchedQuotesStay", "[S]\nk=\"v'\n", "S", "k", "\"v'"},
        ReadCase{"LoneQuoteStays", "[S]\nk=\"\n", "S", "k", "\""},
        ReadCase{"EmptyValueIsPresent", "[S]\nk=\n", "S", "k", ""},
        ReadCase{"AbsentKey", "[S]\nother=1\n", "S", "k", nullopt},
        ReadCase{"AbsentSection", "[T]\nk=1\n", "S", "k", nullopt},
        ReadCase{"Crlf", "[S]\r\nk=v\r\nj=w\r\n", "S", "j", "w"},
        ReadCase{"NoFinalLineEnd", "[S]\nk=v", "S", "k", "v"},
        ReadCase{"ValueKeepsEqualsSigns", "[S]\nk=a=b\n", "S", "k", "a=b"},
        ReadCase{"CommentIgnored", "[S]\n;k=1\nk=2\n", "S", "k", "2"},
        ReadCase{"IndentedCommentIgnored", "[S]\n  ;k=1\n", "S", "k", nullopt},
        ReadCase{"LineWithoutEqualsIgnored", "[S]\nk\nk=3\n", "S", "k", "3"},
        ReadCase{"FirstKeyCounts", "[S]\nk=1\nK=2\n", "S", "k", "1"},
        ReadCase{"FirstSectionCounts", "[S]\nk=1\n[s]\nk=2\nj=3\n", "S", "j", nullopt},
        ReadCase{"KeysBeforeAnySectionCountNowhere", "k=1\n[S]\n", "S", "k", nullopt},
        ReadCase{"SectionWithoutBracketIsNoSection", "[S]\n[T\nk=1\n", "S", "k", "1"},
        ReadCase{"TextAfterClosingBracket", "[S] ; note\nk=1\n", "S", "k", "1"},
        ReadCase{"NulInValue", "[S]\nk=a\0b\n"s, "S", "k", "a\0b"s},
        ReadCase{"BinaryBytesAround", "\xff\xfe\x01\n[S]\n\x80=\x81\nk=v\n\xc3", "S", "k", "v"},
        ReadCase{"EightBitNamesMatchExactly", "[S]\n\xc4=1\n", "S", "\xc4", "1"}),
    [](const testing::TestParamInfo<ReadCase>& param) { return std::string(param.param.name); });

struct IntCase {
    const char* text;
    std::uint32_t expected;
};

class ProfileInt : public testing::TestWithParam<IntCase> {};

// The result is the number modulo 2^32: -1294967296 + 4294967296 gives 3000000000.
TEST_P(ProfileInt, ReadsAsThirtyTwoBitDecimal) {
    EXPECT_EQ(ParseProfileInt(GetParam().text), GetParam().expected) << GetParam().text;
}

// At most one sign is taken, and reading stops at the first character that is not a digit, so 0x10
// gives 0. The twenty nines must wrap and not stop at a largest value: 10^20 - 1 modulo 2^32 is
// 1661992959.
INSTANTIATE_TEST_SUITE_P(
    Text, ProfileInt,
    testing::Values(IntCase{"60", 60}, IntCase{"  +7", 7}, IntCase{"-1", 0xFFFFFFFFU},
                    IntCase{"-1294967296", 3000000000U}, IntCase{"3000000000", 3000000000U},
                    IntCase{"4294967296", 0}, IntCase{"4294967297", 1}, IntCase{"12abc", 12},
                    IntCase{"1 2", 1}, IntCase{"abc", 0}, IntCase{"", 0}, IntCase{"-", 0},
                    IntCase{"+-3", 0}, IntCase{"0x10", 0},
                    IntCase{"99999999999999999999", 1661992959U}));

// Holds the whole text before and after, so a change to any other byte fails the case. The value
// must also read back unchanged, so one with outer blanks or quotes would not fit this table.
struct WriteCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
    friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }
};

class ProfileWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyWhatItMust) {
    const WriteCase& c = GetParam();
    const std::string after = SetProfileValue(c.before, c.section, c.key, c.value);
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(Lookup(after, c.section, c.key), c.value);
    const CaseInsensitiveEqual equal;
    const ParsedProfile before = ParseProfile(c.before);
    // Goes through the keys the old text had and expects each but the written one to read the same
    // in the new text.
    for (const auto& [section, keys] : before.AllSections()) {
        for (const auto& [key, value] : keys) {
            // The comparison must ignore case: where key=2 replaces KEY = 1, an exact match would
            // take KEY for another key and expect its old 1.
            if (!equal(section, c.section) || !equal(key, c.key)) {
                EXPECT_EQ(Lookup(after, section, key), value) << section << "/" << key;
            }
        }
    }
}

// A replaced line takes the caller's spelling of the key and loses its blanks, while the header
// keeps its own. A new key goes after the section's last key, or after the header if there is
// none, so a comment leading to the next section stays with that section. Added lines use the
// file's own line end, and a last line ending in a bare CR gets only the missing LF. A new section
// is set off by an empty line, except in an empty text.
INSTANTIATE_TEST_SUITE_P(
    Format, ProfileWrite,
    testing::Values(
        WriteCase{"NewFileUsesLf", "", "Hosts", "Host0", "a", "[Hosts]\nHost0=a\n"},
        WriteCase{"ReplacesOnlyItsLine", "; mine\n[S]\nk=1\nz=9\n", "S", "k", "2",
                  "; mine\n[S]\nk=2\nz=9\n"},
        WriteCase{"MatchesKeyWithoutCase", "[s]\n  KEY = 1 \n", "S", "key", "2", "[s]\nkey=2\n"},
        WriteCase{"ReplacesQuotedValue", "[S]\nk=\"1\"\n", "S", "k", "2", "[S]\nk=2\n"},
        WriteCase{"AddsKeyAfterLastKeyOfSection", "[S]\nk=1\n; about T\n\n[T]\nk=1\n", "S", "j",
                  "2", "[S]\nk=1\nj=2\n; about T\n\n[T]\nk=1\n"},
        WriteCase{"AddsKeyAfterHeaderOfEmptySection", "[S]\n\n[T]\n", "S", "k", "1",
                  "[S]\nk=1\n\n[T]\n"},
        WriteCase{"AddsKeyAtEndWithoutFinalLineEnd", "[S]\nk=1", "S", "j", "2", "[S]\nk=1\nj=2\n"},
        WriteCase{"AddsSectionAtEnd", "[S]\nk=1\n", "T", "k", "2", "[S]\nk=1\n\n[T]\nk=2\n"},
        WriteCase{"AddsSectionWithoutFinalLineEnd", "[S]\nk=1", "T", "k", "2",
                  "[S]\nk=1\n\n[T]\nk=2\n"},
        WriteCase{"CrlfFileStaysCrlf", "[S]\r\nk=1\r\n", "S", "j", "2", "[S]\r\nk=1\r\nj=2\r\n"},
        WriteCase{"CrlfLineKeepsItsEnd", "[S]\r\nk=1\r\n", "S", "k", "22", "[S]\r\nk=22\r\n"},
        WriteCase{"LastLineStopsAfterItsCr", "[S]\r\nk=1\r", "S", "j", "2",
                  "[S]\r\nk=1\r\nj=2\r\n"},
        WriteCase{"CrlfSectionAdded", "[S]\r\n", "T", "k", "1", "[S]\r\n\r\n[T]\r\nk=1\r\n"},
        WriteCase{"FirstOfRepeatedSectionChanges", "[S]\nk=1\n[S]\nj=1\n", "S", "j", "2",
                  "[S]\nk=1\nj=2\n[S]\nj=1\n"},
        WriteCase{"KeyBeforeAnySectionIsNotTheSectionsKey", "k=1\n[S]\n", "S", "k", "2",
                  "k=1\n[S]\nk=2\n"},
        WriteCase{"CommentedKeyIsNotTheKey", "[S]\n;k=1\n", "S", "k", "2", "[S]\nk=2\n;k=1\n"},
        WriteCase{"EmptyValue", "[S]\nk=1\n", "S", "k", "", "[S]\nk=\n"}),
    [](const testing::TestParamInfo<WriteCase>& param) { return std::string(param.param.name); });

// Names differing only in case must not be less in either direction, or a sorted container would
// treat them as two keys. By plain byte order Bravo would come before alpha, as capitals have the
// lower codes.
TEST(ProfileSorting, OrdersWithoutRegardToCase) {
    const CaseInsensitiveLess less;
    EXPECT_TRUE(less("alpha", "Bravo"));
    EXPECT_TRUE(less("ALPHA", "bravo"));
    EXPECT_FALSE(less("Alpha", "alpha"));
    EXPECT_FALSE(less("alpha", "Alpha"));
    EXPECT_TRUE(less("host", "host2"));
}

}  // namespace
