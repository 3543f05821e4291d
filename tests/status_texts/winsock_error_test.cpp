// SPDX-License-Identifier: GPL-3.0-or-later
// A Windows Sockets error code as the status line's text: its entry, the fallback when the entry
// is missing, and nothing without that either.
#include "status_texts/winsock_error.h"
#include "winapi/string_table_testing.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Checks how CWinsockError turns an error code into text from the string table. Parameterised
// cases cover codes with an entry, codes whose ids break the sequence and codes with no entry. The
// later tests take entries out of the table with ScopedStringRemoval, which lasts until the end of
// its scope, to show the fallback text and then the empty result when the fallback is gone as
// well.
constexpr const char* kNotDefined = "Winsock error not defined";

struct ErrorTextCase {
    int code;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup and prints the bare code as the parameter in
// its messages.
void PrintTo(const ErrorTextCase& c, std::ostream* os) {
    *os << c.code;
}

class WinsockErrorText : public testing::TestWithParam<ErrorTextCase> {};

TEST_P(WinsockErrorText, YieldsTheTextOfItsEntry) {
    EXPECT_EQ(CWinsockError().GetErrorText(GetParam().code), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(CodesInTheTable, WinsockErrorText,
                         testing::Values(ErrorTextCase{10060, "Connection timed out"},
                                         ErrorTextCase{10061, "Connection refused"},
                                         ErrorTextCase{11001, "Authoritive: Host not found"}));

// These three do not take the id their neighbours' order would give them.
INSTANTIATE_TEST_SUITE_P(IdsOutOfOrder, WinsockErrorText,
                         testing::Values(ErrorTextCase{10044, "Winsock Error"},
                                         ErrorTextCase{10046, "PF address not supported"},
                                         ErrorTextCase{10101, "Winsock Error"}));

// Zero and negative codes take the same path as unknown positive ones: they yield the fallback
// text, not an empty string.
INSTANTIATE_TEST_SUITE_P(
    CodesNotInTheTable, WinsockErrorText,
    testing::Values(ErrorTextCase{10072, kNotDefined}, ErrorTextCase{10090, kNotDefined},
                    ErrorTextCase{10100, kNotDefined}, ErrorTextCase{11000, kNotDefined},
                    ErrorTextCase{11005, kNotDefined}, ErrorTextCase{0, kNotDefined},
                    ErrorTextCase{-1, kNotDefined}));

// One object is used throughout, so the last check proves that a failed lookup is not remembered.
// The inner scope must end first, as that puts entry 0xE01E, the text of 10060, back in the table.
TEST(WinsockError, AMissingEntryFallsBackAndIsReloadedOnceBack) {
    CWinsockError errors;
    {
        ScopedStringRemoval removed(0xE01E);
        EXPECT_EQ(errors.GetErrorText(10060), kNotDefined);
        EXPECT_EQ(errors.GetErrorText(10061), "Connection refused");
    }
    EXPECT_EQ(errors.GetErrorText(10060), "Connection timed out");
}

// Three codes share the wording "Winsock Error" but not the entry: removing 0xE035 affects 10044
// alone.
TEST(WinsockError, GenericEntriesAreEachTheirOwn) {
    ScopedStringRemoval removed(0xE035);
    EXPECT_EQ(CWinsockError().GetErrorText(10044), kNotDefined);
    EXPECT_EQ(CWinsockError().GetErrorText(10101), "Winsock Error");
    EXPECT_EQ(CWinsockError().GetErrorText(10009), "Winsock Error");
}

// 0xE034 holds the fallback text. Without it an unknown code gives an empty string, and so does
// 10060 once its own entry is removed, while 10061 still finds its text and never needs the
// fallback.
TEST(WinsockError, WithoutTheFallbackEntryTheTextIsEmpty) {
    ScopedStringRemoval fallback(0xE034);
    EXPECT_EQ(CWinsockError().GetErrorText(10072), "");
    ScopedStringRemoval entry(0xE01E);
    EXPECT_EQ(CWinsockError().GetErrorText(10060), "");
    EXPECT_EQ(CWinsockError().GetErrorText(10061), "Connection refused");
}

}  // namespace
