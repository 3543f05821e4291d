// SPDX-License-Identifier: GPL-3.0-or-later
// Reads of a settings file the kernel tells of: no look at the file while it is unchanged, and
// another process's change seen by the next read after the notice, on the main thread and on a
// worker; where no notice can be had, a look at every read.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#include "system/file_watch_testing.h"
#include "system/profile_file.h"
#include "system/profile_file_testing.h"
#include "tests/support/file_text.h"
#include "tests/winapi/profile_folder.h"
#include "winapi/private_profile.h"

namespace {

using namespace std::chrono_literals;

// Long, so that only a notice that never comes fails.
constexpr auto kNoticeLimit = 30s;

// The file's stamp an hour old, so that its first parse is trusted.
void MakeOld(const std::string& path) {
    const timespec old{::time(nullptr) - 3600, 0};
    const timespec times[2] = {old, old};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Another process does it.
void RunShell(const std::string& command) {
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

struct Change {
    const char* name;
    // A shell command of the folder that holds the file ($F) and of the file ($P).
    const char* command;
    const char* expected;  // "none": no readable file
    friend void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }
};

class ProfileNotices : public ProfileFolder,
                       public testing::WithParamInterface<std::tuple<Change, bool>> {
protected:
    void SetUp() override {
        ProfileFolder::SetUp();
        m_settings = m_folder / "config";
        std::filesystem::create_directory(m_settings);
        m_path = (m_settings / "tethrin.INI").string();
        WriteWholeFile(m_path, "[S]\nk=1\n");
        MakeOld(m_path);
    }

    std::string ReadOn(bool worker) const {
        if (!worker) {
            return Read("S", "k", "none", m_path);
        }
        std::string value;
        std::thread([&] { value = Read("S", "k", "none", m_path); }).join();
        return value;
    }

    std::filesystem::path m_settings;
    std::string m_path;
};

TEST_P(ProfileNotices, AnUnchangedFileCostsNoLookAndAChangeIsSeenAfterItsNotice) {
    const auto& [change, onWorker] = GetParam();
    EXPECT_EQ(ReadOn(onWorker), "1");
    const std::uint64_t looks = ProfileFileLooks();
    EXPECT_EQ(ReadOn(!onWorker), "1");
    EXPECT_EQ(ReadOn(onWorker), "1");
    EXPECT_EQ(ProfileFileLooks(), looks) << "an unchanged file is not looked at";

    const std::uint64_t notices = FileNoticesTaken(m_path);
    std::string command = "F='" + m_settings.string() + "'; P='" + m_path + "'; " + change.command;
    RunShell(command);
    ASSERT_TRUE(WaitForFileNotice(m_path, notices, kNoticeLimit));
    EXPECT_EQ(ReadOn(onWorker), change.expected);
    EXPECT_EQ(ReadOn(!onWorker), change.expected);

    // Whatever became of the file or its folder, the next change is told of too.
    const std::uint64_t next = FileNoticesTaken(m_path);
    RunShell("F='" + m_settings.string() + "'; P='" + m_path +
             "'; mkdir -p \"$F\" && printf '[S]\\nk=9\\n' > \"$F/n\" && mv \"$F/n\" \"$P\"");
    ASSERT_TRUE(WaitForFileNotice(m_path, next, kNoticeLimit));
    EXPECT_EQ(ReadOn(onWorker), "9");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ProfileNotices,
    testing::Combine(
        testing::Values(
            Change{"ReplacedByRename", "printf '[S]\\nk=2\\n' > \"$F/new\" && mv \"$F/new\" \"$P\"",
                   "2"},
            Change{"WrittenInPlace", "printf '[S]\\nk=3\\n' > \"$P\"", "3"},
            Change{"Deleted", "rm \"$P\"", "none"},
            Change{"FolderReplaced",
                   "mv \"$F\" \"$F.old\" && mkdir \"$F\" && printf '[S]\\nk=4\\n' > \"$P\" && "
                   "rm -r \"$F.old\"",
                   "4"},
            Change{"FolderDeleted", "rm -r \"$F\"", "none"}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<Change, bool>>& param) {
        return std::string(std::get<0>(param.param).name) +
               (std::get<1>(param.param) ? "OnAWorker" : "OnTheMainThread");
    });

TEST_F(ProfileFolder, AFileThatComesIntoBeingIsSeenAfterItsNotice) {
    EXPECT_EQ(Read("S", "k", "none", Path()), "none");
    const std::uint64_t looks = ProfileFileLooks();
    EXPECT_EQ(Read("S", "k", "none", Path()), "none");
    EXPECT_EQ(ProfileFileLooks(), looks) << "a missing file is not looked for again";
    const std::uint64_t notices = FileNoticesTaken(Path());
    RunShell("printf '[S]\\nk=5\\n' > '" + Path() + "'");
    ASSERT_TRUE(WaitForFileNotice(Path(), notices, kNoticeLimit));
    EXPECT_EQ(Read("S", "k", "none", Path()), "5");
}

TEST_F(ProfileFolder, WithoutNoticesEveryReadLooksAndSeesAnotherProcesssChange) {
    const ScopedFileWatchUnavailable unwatched;
    WriteWholeFile(Path(), "[S]\nk=1\n");
    MakeOld(Path());
    EXPECT_EQ(Read("S", "k", "none", Path()), "1");
    const std::uint64_t looks = ProfileFileLooks();
    EXPECT_EQ(Read("S", "k", "none", Path()), "1");
    EXPECT_EQ(ProfileFileLooks(), looks + 1);
    RunShell("printf '[S]\\nk=22\\n' > '" + Path() + "'");
    EXPECT_EQ(Read("S", "k", "none", Path()), "22");
}

// A turn of reads that began before the notice sees the change at its next read.
TEST_F(ProfileFolder, ATurnOfReadsSeesAChangeAfterItsNotice) {
    WriteWholeFile(Path(), "[S]\nk=1\n");
    MakeOld(Path());
    const ProfileReadTurn turn;
    EXPECT_EQ(Read("S", "k", "none", Path()), "1");
    const std::uint64_t notices = FileNoticesTaken(Path());
    RunShell("printf '[S]\\nk=7\\n' > '" + Path() + ".new' && mv '" + Path() + ".new' '" + Path() +
             "'");
    ASSERT_TRUE(WaitForFileNotice(Path(), notices, kNoticeLimit));
    EXPECT_EQ(Read("S", "k", "none", Path()), "7");
}

// A write of this process is seen at once, before any notice of it.
TEST_F(ProfileFolder, OwnWriteIsSeenBeforeItsNotice) {
    WriteWholeFile(Path(), "[S]\nk=1\n");
    MakeOld(Path());
    EXPECT_EQ(Read("S", "k", "none", Path()), "1");
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "6", Path().c_str()));
    EXPECT_EQ(Read("S", "k", "none", Path()), "6");
}

}  // namespace
