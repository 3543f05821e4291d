// SPDX-License-Identifier: GPL-3.0-or-later
// Six probe workers and the main thread read the profile while the main thread writes it.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/settings_file.h"
#include "winapi/win_app.h"

namespace {

// Starts six reader threads that fetch two keys in a loop while the main thread rewrites one of
// them 300 times. The readers only count into atomics, and the totals are checked once every
// thread has been joined.
TEST(PrivateProfileThreads, ReadersSeeTheOldValueOrTheNewOneNeverATornFile) {
    CWinApp* app = AfxGetApp();
    RemoveSettingsFile(app->ProfilePath());
    // The lengths are 11, 15 and 11, so successive writes grow the text, shrink it and replace it
    // at equal length.
    const char* const values[] = {"old.example", "new.example.org", "abcdefghijk"};
    // Both keys exist before a reader starts, so a default of "none" or 0 coming back counts as a
    // bad read.
    ASSERT_TRUE(app->WriteProfileString("Properties", "Default Host", values[0]));
    ASSERT_TRUE(app->WriteProfileInt("Properties", "Interval", 60));

    std::atomic<bool> writing{true};
    std::atomic<int> badReads{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 6; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 200000 && writing.load(); ++i) {
                const CString host = app->GetProfileString("Properties", "Default Host", "none");
                const UINT interval = app->GetProfileInt("Properties", "Interval", 0);
                if ((host != values[0] && host != values[1] && host != values[2]) ||
                    interval != 60) {
                    ++badReads;
                }
                ++reads;
            }
        });
    }
    for (int i = 0; i < 300; ++i) {
        EXPECT_TRUE(app->WriteProfileString("Properties", "Default Host", values[i % 3]));
        // The main thread reads between its own writes, as the status window does.
        EXPECT_EQ(app->GetProfileString("Properties", "Default Host"), values[i % 3]);
    }
    // Without this the joins would wait for up to 200000 rounds per reader.
    writing = false;
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(badReads.load(), 0);
    // Zero bad reads would prove nothing if no read had happened.
    EXPECT_GT(reads.load(), 0);
}

}  // namespace
