// SPDX-License-Identifier: GPL-3.0-or-later
// The string table's Windows Sockets error texts: every one there, short and not empty, and the
// generic text under ids of its own.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "winapi/string_table.h"

namespace {

// The id block 0xE001..0xE036 as the string table holds it.
std::map<UINT, std::string> WinsockErrorEntries() {
    std::map<UINT, std::string> entries;
    for (const StringResource& entry : ApplicationStringTable()) {
        if (entry.id >= 0xE001 && entry.id <= 0xE036) {
            entries.emplace(entry.id, entry.text);
        }
    }
    return entries;
}

TEST(WinsockErrorStrings, EveryIdIsPresentShortAndNonEmpty) {
    const auto entries = WinsockErrorEntries();
    for (UINT id = 0xE001; id <= 0xE036; ++id) {
        // 0xE032 and 0xE033 belong to no error code.
        if (id == 0xE032 || id == 0xE033) {
            EXPECT_FALSE(entries.contains(id)) << std::hex << id;
            continue;
        }
        ASSERT_TRUE(entries.contains(id)) << std::hex << id;
        EXPECT_FALSE(entries.at(id).empty()) << std::hex << id;
        EXPECT_LE(entries.at(id).size(), 53U) << std::hex << id;
    }
}

TEST(WinsockErrorStrings, TheGenericTextKeepsDistinctIds) {
    int generic = 0;
    for (const auto& [id, text] : WinsockErrorEntries()) {
        generic += text == "Winsock Error" ? 1 : 0;
    }
    // One per code without a text of its own; none folded into another's id.
    EXPECT_EQ(generic, 17);
}

}  // namespace
