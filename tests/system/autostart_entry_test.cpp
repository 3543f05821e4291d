// SPDX-License-Identifier: GPL-3.0-or-later
// Autostart entries: the Exec value's quoting, and writing and removing the entry file.
#include "system/autostart_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/file_text.h"

namespace {

// Checks the text of a desktop autostart entry and what becomes of its file. A table of program
// paths goes through DesktopExecValue and is compared with the exact quoted text, while paths
// holding control characters must give no value. The fixture's tests then write, replace and
// remove a real file in the autostart folder under XDG_CONFIG_HOME, which has to be set before
// they run. They start and end without that folder, so none depends on another's file.
struct ExecCase {
    const char* program;
    const char* value;
};

class DesktopExecValueCases : public testing::TestWithParam<ExecCase> {};

TEST_P(DesktopExecValueCases, QuotesAndEscapesAsTheDesktopEntryRulesSay) {
    const std::optional<std::string> value = DesktopExecValue(GetParam().program);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, GetParam().value);
}

// The raw strings are the file's text. A quote, backtick, dollar or backslash is escaped for the
// quoted argument, then each backslash is doubled for the string type: /a"b gets two backslashes
// before the quote, and the single backslash in /a\b becomes four. A percent sign is doubled
// because it would otherwise start a field code.
INSTANTIATE_TEST_SUITE_P(
    Paths, DesktopExecValueCases,
    testing::Values(ExecCase{"/usr/bin/tethrin", R"("/usr/bin/tethrin")"},
                    ExecCase{"/opt/my apps/tethrin", R"("/opt/my apps/tethrin")"},
                    ExecCase{"/a'b;c&d|e<f>g*h?i#j(k)l~m", R"("/a'b;c&d|e<f>g*h?i#j(k)l~m")"},
                    ExecCase{"/a\"b", R"("/a\\"b")"}, ExecCase{"/a`b", R"("/a\\`b")"},
                    ExecCase{"/a$HOME", R"("/a\\$HOME")"}, ExecCase{"/a\\b", R"("/a\\\\b")"},
                    ExecCase{"/100%/%f", R"("/100%%/%%f")"},
                    ExecCase{"/caf\xc3\xa9", "\"/caf\xc3\xa9\""}));

TEST(DesktopExecValue, RefusesWhatWouldBreakTheLine) {
    // Unrefused, the first path would end its line early and add a second Exec line naming another
    // program.
    for (const char* program : {"/a\nExec=/bin/sh", "/a\rb", "/a\tb", "/a\x7f"}) {
        EXPECT_FALSE(DesktopExecValue(program).has_value()) << program;
    }
}

class AutostartFile : public testing::Test {
protected:
    void SetUp() override {
        m_folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/autostart";
        std::filesystem::remove_all(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string m_folder;
    // The space in the path makes the two keys differ: TryExec carries it bare, Exec in quotes.
    const AutostartEntry m_entry{"probe.desktop", "Probe", "Says hello", "probe-icon",
                                 "/opt/x y/probe"};
};

TEST_F(AutostartFile, IsWrittenIntoAFolderItCreatesAndReplacedWhole) {
    std::string error;
    ASSERT_TRUE(WriteAutostartEntry(m_entry, &error)) << error;
    EXPECT_EQ(AutostartPath("probe.desktop"), m_folder + "/probe.desktop");
    EXPECT_EQ(ReadWholeFile(m_folder + "/probe.desktop"),
              "[Desktop Entry]\nType=Application\nName=Probe\nComment=Says hello\n"
              "TryExec=/opt/x y/probe\nExec=\"/opt/x y/probe\"\nIcon=probe-icon\nTerminal=false\n"
              "X-GNOME-Autostart-enabled=true\n");
    struct stat info {};
    ASSERT_EQ(stat((m_folder + "/probe.desktop").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    AutostartEntry other = m_entry;
    other.executable = "/usr/bin/probe";
    ASSERT_TRUE(WriteAutostartEntry(other, &error)) << error;
    // The match runs over the line break into Icon, so the closing quote must be the last
    // character of the Exec line.
    EXPECT_NE(ReadWholeFile(m_folder + "/probe.desktop").find("Exec=\"/usr/bin/probe\"\nIcon"),
              std::string::npos);
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder),
                            std::filesystem::directory_iterator()),
              1);
}

// TryExec is a plain string, not Exec's quoted argument: only a backslash is escaped in it.
TEST_F(AutostartFile, TryExecNamesTheProgramWithTheStringTypesEscape) {
    AutostartEntry entry = m_entry;
    entry.executable = "/opt/a\\b \"c\" $d%e/probe";
    std::string error;
    ASSERT_TRUE(WriteAutostartEntry(entry, &error)) << error;
    // In the file the path's one backslash is two in TryExec and four in Exec, while TryExec
    // leaves the quotes, dollar and percent as they are.
    EXPECT_NE(ReadWholeFile(m_folder + "/probe.desktop")
                  .find("\nTryExec=/opt/a\\\\b \"c\" $d%e/probe\nExec=\"/opt/a\\\\\\\\b"),
              std::string::npos)
        << ReadWholeFile(m_folder + "/probe.desktop");
}

TEST_F(AutostartFile, IsRemovedOnceAndThenReportedAbsent) {
    std::string error;
    ASSERT_TRUE(WriteAutostartEntry(m_entry, &error)) << error;
    EXPECT_EQ(RemoveAutostartEntry("probe.desktop", &error), RemoveResult::Removed);
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/probe.desktop"));
    EXPECT_EQ(RemoveAutostartEntry("probe.desktop", &error), RemoveResult::Absent);
}

TEST_F(AutostartFile, AnUnwritablePathIsAFailureWithItsReason) {
    // A file where the folder should be: no permission bits involved, so root sees it too.
    WriteWholeFile(m_folder, "not a folder");
    std::string error;
    EXPECT_FALSE(WriteAutostartEntry(m_entry, &error));
    EXPECT_EQ(error, "cannot write " + m_folder + "/probe.desktop: Not a directory");
    // The entry does not exist here either, yet the answer must be Failed and not Absent, since
    // the folder's path is itself in the way.
    EXPECT_EQ(RemoveAutostartEntry("probe.desktop", &error), RemoveResult::Failed);
    EXPECT_EQ(error, "cannot remove " + m_folder + "/probe.desktop: Not a directory");

    AutostartEntry broken = m_entry;
    broken.executable = "/a\nb";
    // The blocking file goes first, so that the line break in the program's path is what makes the
    // next write fail.
    std::filesystem::remove_all(m_folder);
    EXPECT_FALSE(WriteAutostartEntry(broken, &error));
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/probe.desktop"));
}

}  // namespace
