// SPDX-License-Identifier: GPL-3.0-or-later
// The host history in the profile: its keys, reading it sorted up to the first gap, long and
// empty entries, and where a new host goes.
#include "settings/host_history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "settings/profile_keys.h"
#include "tests/support/settings_file.h"
#include "winapi/win_app.h"

namespace {

using Keys = std::vector<std::pair<const char*, const char*>>;

// Checks the history functions against a real profile file, which is removed before and after each
// test so that no keys carry over. The tests put keys in with Store, work on a plain list with
// ReadHostHistory and AddHostToHistory, and look at single keys with Stored. Adding a host changes
// the list alone; the new numbering reaches the file when WriteHostHistory is called.
class HostHistoryTest : public testing::Test {
protected:
    void SetUp() override { RemoveSettingsFile(AfxGetApp()->ProfilePath()); }
    void TearDown() override { RemoveSettingsFile(AfxGetApp()->ProfilePath()); }

    static void Store(const Keys& keys) {
        for (const auto& [key, value] : keys) {
            AfxGetApp()->WriteProfileString(kSectionHosts, key, value);
        }
    }
    static CString Stored(const char* key) {
        // The marker tells a missing key from one stored with an empty value.
        return AfxGetApp()->GetProfileString(kSectionHosts, key, "<absent>");
    }
};

TEST_F(HostHistoryTest, KeysAreHostAndTheIndexInDecimal) {
    EXPECT_EQ(HostHistoryKey(0), "Host0");
    EXPECT_EQ(HostHistoryKey(10), "Host10");
}

TEST_F(HostHistoryTest, NoFileGivesAnEmptyHistory) {
    EXPECT_TRUE(ReadHostHistory().empty());
}

TEST_F(HostHistoryTest, ReadingStopsAtTheFirstGapAndLaterWritesLeaveTheStaleKey) {
    Store({{"Host0", "alpha"}, {"Host1", "bravo"}, {"Host3", "delta"}});
    HostHistory list = ReadHostHistory();
    EXPECT_EQ(list, (HostHistory{"alpha", "bravo"}));

    // The list has two entries, so Host0 and Host1 are written and the old Host3 is not deleted.
    WriteHostHistory(list);
    EXPECT_EQ(Stored("Host2"), "<absent>");
    EXPECT_EQ(Stored("Host3"), "delta");

    // Once the renumbered list reaches index 3, the stale key is overwritten.
    for (const char* host : {"charlie", "echo"}) {
        AddHostToHistory(list, host);
    }
    WriteHostHistory(list);
    EXPECT_EQ(Stored("Host2"), "charlie");
    EXPECT_EQ(Stored("Host3"), "echo");
}

TEST_F(HostHistoryTest, ReadingSortsWithoutRegardToCaseAndKeepsDuplicates) {
    Store({{"Host0", "zulu"}, {"Host1", "Alpha"}, {"Host2", "zulu"}, {"Host3", "bravo"}});
    EXPECT_EQ(ReadHostHistory(), (HostHistory{"Alpha", "bravo", "zulu", "zulu"}));
}

TEST_F(HostHistoryTest, EntriesLongerThan127AreCut) {
    // Of the 200 characters 127 remain; the rest is dropped without an error.
    const std::string longHost(200, 'h');
    Store({{"Host0", longHost.c_str()}});
    EXPECT_EQ(ReadHostHistory(), (HostHistory{std::string(127, 'h')}));
}

TEST_F(HostHistoryTest, HostDifferingOnlyInCaseLeavesTheHistoryAsItWas) {
    Store({{"Host0", "Example.ORG"}, {"Host1", "other"}});
    HostHistory list = ReadHostHistory();
    EXPECT_EQ(FindHostEntry(list, "example.org"), 0);
    // False means that the list was left alone, so the write below puts back the stored spelling
    // and not the typed one.
    EXPECT_FALSE(AddHostToHistory(list, "EXAMPLE.org"));
    EXPECT_EQ(list, (HostHistory{"Example.ORG", "other"}));
    WriteHostHistory(list);
    EXPECT_EQ(Stored("Host0"), "Example.ORG");
    EXPECT_EQ(Stored("Host1"), "other");
    EXPECT_EQ(Stored("Host2"), "<absent>");
}

TEST_F(HostHistoryTest, MatchIsOnWholeEntriesOnly) {
    const HostHistory list{"example.org", "mail.example.org"};
    // Part of an entry is no match, and -1 stands for not found.
    EXPECT_EQ(FindHostEntry(list, "example"), -1);
    EXPECT_EQ(FindHostEntry(list, "MAIL.example.org"), 1);
    EXPECT_EQ(FindHostEntry({}, "x"), -1);
}

TEST_F(HostHistoryTest, NewHostSortingFirstBecomesHost0AndMovesTheOthersUp) {
    // Byte order would put Tango before mike, as capitals come first in ASCII, so the order
    // expected below also shows that case is ignored.
    Store({{"Host0", "mike"}, {"Host1", "Tango"}});
    HostHistory list = ReadHostHistory();
    EXPECT_TRUE(AddHostToHistory(list, "Alpha"));
    WriteHostHistory(list);
    EXPECT_EQ(Stored("Host0"), "Alpha");
    EXPECT_EQ(Stored("Host1"), "mike");
    EXPECT_EQ(Stored("Host2"), "Tango");
    EXPECT_EQ(ReadHostHistory(), (HostHistory{"Alpha", "mike", "Tango"}));
}

TEST_F(HostHistoryTest, EmptyEntriesAreSkippedWithoutReusingTheirNumbers) {
    // The index in the list is the key's number: bravo at 1 replaces old, delta at 3 goes to
    // Host3, and the empty entries at 0 and 2 write no key.
    Store({{"Host1", "old"}});
    WriteHostHistory({"", "bravo", "", "delta"});
    EXPECT_EQ(Stored("Host0"), "<absent>");
    EXPECT_EQ(Stored("Host1"), "bravo");
    EXPECT_EQ(Stored("Host2"), "<absent>");
    EXPECT_EQ(Stored("Host3"), "delta");
}

}  // namespace
