// SPDX-License-Identifier: GPL-3.0-or-later
// LoadString: absent ids load empty, a removed entry comes back, and every id is unique.
#include "winapi/string_table.h"
#include "winapi/string_table_testing.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(StringTable, AbsentIdsLoadEmptyAndARemovedEntryComesBack) {
    EXPECT_EQ(LoadString(0xE000), "Tethrin");
    EXPECT_EQ(LoadString(1), "");
    {
        ScopedStringRemoval removed(0xE000);
        EXPECT_EQ(LoadString(0xE000), "");
    }
    EXPECT_EQ(LoadString(0xE000), "Tethrin");
}

TEST(StringTable, IdsAreUnique) {
    std::set<UINT> ids;
    for (const StringResource& entry : ApplicationStringTable()) {
        EXPECT_TRUE(ids.insert(entry.id).second) << "duplicate id " << entry.id;
    }
}

}  // namespace
