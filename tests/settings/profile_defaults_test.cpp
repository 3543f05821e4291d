// SPDX-License-Identifier: GPL-3.0-or-later
// The profile as its readers see it through the application object and the program's keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "services/tag_services.h"
#include "settings/profile_keys.h"
#include "tests/support/per_service.h"
#include "tests/support/settings_file.h"
#include "winapi/win_app.h"

namespace {

// Reads and writes the profile through the application object that AfxGetApp() returns, using the
// program's own section and key names. The fixture deletes the settings file before and after each
// test, so a test starts with no stored values and leaves none for the next one. The tests cover
// what a reader gets when nothing is stored and how stored values come back.
class ProfileReaders : public testing::Test {
protected:
    void SetUp() override { RemoveSettingsFile(AfxGetApp()->ProfilePath()); }
    void TearDown() override { RemoveSettingsFile(AfxGetApp()->ProfilePath()); }
};

TEST_F(ProfileReaders, ServiceKeysFollowTheTagServiceOrder) {
    const auto expected =
        PerService<std::string>({"Echo", "Discard", "FTP", "Telnet", "SMTP", "Time Server"});
    // Stops the test on a size mismatch, since the loop would otherwise index past the end of
    // expected.
    ASSERT_EQ(kTagServices.size(), std::size(expected));
    for (std::size_t i = 0; i < kTagServices.size(); ++i) {
        EXPECT_EQ(kTagServices[i].profileKey, expected[i]) << i;
    }
}

TEST_F(ProfileReaders, NoFileGivesEveryReaderItsOwnDefault) {
    CWinApp* app = AfxGetApp();
    EXPECT_EQ(app->GetProfileString(kSectionProperties, kKeyDefaultHost, "localhost"), "localhost");
    // The same missing key gives a different answer here because the default comes from the call,
    // not from the profile.
    EXPECT_EQ(app->GetProfileString(kSectionProperties, kKeyDefaultHost, ""), "");
    EXPECT_EQ(app->GetProfileInt(kSectionProperties, kKeyInterval, 60), 60U);
    EXPECT_EQ(app->GetProfileInt(kSectionProperties, kKeyAutomatic, 1), 1U);
    EXPECT_EQ(app->GetProfileInt(kSectionAdvanced, kTagServices[Echo].profileKey, 1), 1U);
    EXPECT_EQ(app->GetProfileInt(kSectionAdvanced, kTagServices[TimeServer].profileKey, 0), 0U);
    // Reading with a default must not create the file.
    EXPECT_FALSE(std::filesystem::exists(app->ProfilePath()));
}

// A stored empty string counts as a value; the caller's default applies only when the key is
// missing.
TEST_F(ProfileReaders, EmptyHostIsNotTheDefault) {
    CWinApp* app = AfxGetApp();
    app->WriteProfileString(kSectionProperties, kKeyDefaultHost, "");
    EXPECT_EQ(app->GetProfileString(kSectionProperties, kKeyDefaultHost, "localhost"), "");
}

// The number is kept as written, not reduced to 0 or 1. Writing through Ftp and reading through
// index 2 also pins the enumerator to its place in the table.
TEST_F(ProfileReaders, ServiceKeyHoldingTwoReadsTwo) {
    CWinApp* app = AfxGetApp();
    app->WriteProfileInt(kSectionAdvanced, kTagServices[Ftp].profileKey, 2);
    EXPECT_EQ(app->GetProfileInt(kSectionAdvanced, kTagServices[2].profileKey, 0), 2U);
}

TEST_F(ProfileReaders, IntervalAbove2147483647RoundTrips) {
    CWinApp* app = AfxGetApp();
    app->WriteProfileInt(kSectionProperties, kKeyInterval, static_cast<int>(3000000000U));
    // The file holds the signed form: 3000000000 - 4294967296 = -1294967296. Reading it back as
    // unsigned restores 3000000000.
    EXPECT_EQ(app->GetProfileString(kSectionProperties, kKeyInterval), "-1294967296");
    EXPECT_EQ(app->GetProfileInt(kSectionProperties, kKeyInterval, 60), 3000000000U);
}

}  // namespace
