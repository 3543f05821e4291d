// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: the current one, its title, and its profile: where it is, when it is
// made and how values are stored.
#include "winapi/win_app.h"
#include "tests/support/settings_file.h"
#include "winapi/string_table_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Reads the bytes as they are on disk, since binary mode leaves line ends alone. A file that
// cannot be opened gives the empty text, so a comparison with expected contents fails instead of
// throwing.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets or unsets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    // The old value is copied into m_old before Set runs, because the pointer from getenv may not
    // outlive a setenv on the same name. The name itself is kept as a bare pointer, so it must
    // outlive the object; the tests pass literals.
    ScopedEnvironment(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        Set(value);
    }
    // An empty m_old means the variable was not set before, and Set then unsets it again instead
    // of leaving it set to nothing.
    ~ScopedEnvironment() { Set(m_old); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            setenv(m_name, value->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }
    const char* m_name;
    std::optional<std::string> m_old;
};

class WinApp : public testing::Test {
protected:
    // Each test starts without the keys an earlier one stored in the shared application's profile.
    void SetUp() override { RemoveSettingsFile(AfxGetApp()->ProfilePath()); }
    void TearDown() override { RemoveSettingsFile(AfxGetApp()->ProfilePath()); }
};

TEST_F(WinApp, AnAppPutInPlaceIsCurrentUntilItGoes) {
    CWinApp* const outer = AfxGetApp();
    ASSERT_NE(outer, nullptr);
    {
        CWinApp inner("Inner");
        EXPECT_EQ(AfxGetApp(), &inner);
        EXPECT_EQ(inner.Title(), "Inner");
    }
    EXPECT_EQ(AfxGetApp(), outer);
}

TEST_F(WinApp, TitleComesFromTheStringTable) {
    EXPECT_EQ(CWinApp().Title(), "Tethrin");
    // From here to the end of the test the string is gone, and an app made now has an empty title.
    ScopedStringRemoval removed(0xE000);
    EXPECT_EQ(CWinApp().Title(), "");
}

struct PathCase {
    const char* name;
    // No value unsets the variable and "" sets it to nothing: two cases that must both lead to the
    // fallback under HOME.
    std::optional<std::string> xdg;  // under the test folder, unless kept relative
    bool keptRelative;
    const char* expectedFolder;  // under the test folder
    friend void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }
};

class ProfileLocation : public testing::TestWithParam<PathCase> {};

TEST_P(ProfileLocation, IsTheExecutableNameDotIniInTheConfigFolder) {
    const fs::path base = fs::temp_directory_path() / "tethrin-location";
    const PathCase& c = GetParam();
    std::optional<std::string> xdg = c.xdg;
    // "xdg" becomes base/xdg, while "relative/config" is passed on as it stands. The empty value
    // must not be joined either: base / "" is a usable absolute path, and the case would no longer
    // test an empty variable.
    if (xdg && !xdg->empty() && !c.keptRelative) {
        xdg = (base / *xdg).string();
    }
    const ScopedEnvironment home("HOME", (base / "home").string());
    const ScopedEnvironment config("XDG_CONFIG_HOME", xdg);
    // Made after both variables are in place. With XDG_CONFIG_HOME unset, the path expected is
    // base/home/.config/win_app_test.INI; the file's stem is this test program's own name.
    const CWinApp app;
    EXPECT_EQ(app.ProfilePath(), (base / c.expectedFolder / "win_app_test.INI").string());
}

// The last argument makes each case's name the end of its test name, so the names must be unique
// and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Environment, ProfileLocation,
    testing::Values(PathCase{"XdgConfigHome", "xdg", false, "xdg"},
                    PathCase{"Unset", std::nullopt, false, "home/.config"},
                    PathCase{"Empty", "", false, "home/.config"},
                    PathCase{"RelativeIsIgnored", "relative/config", true, "home/.config"}),
    [](const testing::TestParamInfo<PathCase>& param) { return std::string(param.param.name); });

TEST_F(WinApp, NothingIsWrittenUntilTheFirstWriteWhichMakesTheFolder) {
    // Taken from the variable before the next line replaces it, so the new folder lies inside the
    // config folder the test run was given.
    const fs::path base = fs::path(std::getenv("XDG_CONFIG_HOME")) / "not-yet";
    const ScopedEnvironment config("XDG_CONFIG_HOME", base.string());
    {
        const CWinApp app;
        // The reads come before the write: both must fall back to their defaults, and neither may
        // make the folder as a side effect.
        EXPECT_EQ(app.GetProfileString("Properties", "Default Host", "localhost"), "localhost");
        EXPECT_EQ(app.GetProfileInt("Properties", "Interval", 60), 60U);
        EXPECT_FALSE(fs::exists(base));
        EXPECT_TRUE(app.WriteProfileString("Properties", "Default Host", "example.org"));
        EXPECT_EQ(ReadFile(app.ProfilePath()), "[Properties]\nDefault Host=example.org\n");
    }
    fs::remove_all(base);
}

TEST_F(WinApp, NullDefaultIsTheEmptyText) {
    EXPECT_EQ(AfxGetApp()->GetProfileString("Properties", "Default Host"), "");
    EXPECT_EQ(AfxGetApp()->GetProfileString("Properties", "Default Host", nullptr), "");
}

TEST_F(WinApp, IntegersAreStoredAsSignedDecimal) {
    CWinApp* app = AfxGetApp();
    // 3000000000 does not fit a signed 32-bit int and wraps to 3000000000 - 4294967296 =
    // -1294967296, which is the text in the file. Reading it back as unsigned gives 3000000000
    // again, so the round trip loses nothing.
    EXPECT_TRUE(app->WriteProfileInt("Properties", "Interval", static_cast<int>(3000000000U)));
    EXPECT_TRUE(app->WriteProfileInt("Properties", "Automatic", 1));
    EXPECT_EQ(ReadFile(app->ProfilePath()), "[Properties]\nInterval=-1294967296\nAutomatic=1\n");
    EXPECT_EQ(app->GetProfileInt("Properties", "Interval", 60), 3000000000U);
    EXPECT_EQ(app->GetProfileString("Properties", "Interval"), "-1294967296");
}

TEST_F(WinApp, StringsHaveRoomFor4095Characters) {
    CWinApp* app = AfxGetApp();
    // One character too many: the write still reports success, and what is read back has lost the
    // last character. The second half shows that 4095 characters come back whole; its other letter
    // rules out a leftover of the first value.
    EXPECT_TRUE(
        app->WriteProfileString("Properties", "Default Host", std::string(4096, 'h').c_str()));
    EXPECT_EQ(app->GetProfileString("Properties", "Default Host"), std::string(4095, 'h'));
    EXPECT_TRUE(
        app->WriteProfileString("Properties", "Default Host", std::string(4095, 'i').c_str()));
    EXPECT_EQ(app->GetProfileString("Properties", "Default Host"), std::string(4095, 'i'));
}

}  // namespace
