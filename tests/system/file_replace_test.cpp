// SPDX-License-Identifier: GPL-3.0-or-later
// One replacement of a file, as the settings and the history are written: what reaches the disk
// in which order, what a failed step leaves behind, and whose the file is when root writes it.
#include "system/file_replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/failing_file_operations.h"
#include "tests/support/file_text.h"
#include "tests/winapi/profile_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kUser = 65534;

// The system's operations, each one noted with the name of what it works on, as seen from the
// file's folder ("." for the folder itself).
class RecordingFileOperations final : public FileOperations {
public:
    explicit RecordingFileOperations(fs::path folder) : m_folder(std::move(folder)) {}

    int Lock(int fd) const override {
        Note("lock", fd);
        return FileOperations::Lock(fd);
    }
    int Create(const std::string& path, mode_t mode) const override {
        const int fd = FileOperations::Create(path, mode);
        Note("create", fd);
        return fd;
    }
    bool Write(int fd, const std::string& text) const override {
        Note("write", fd);
        return FileOperations::Write(fd, text);
    }
    int Sync(int fd) const override {
        Note("sync", fd);
        return FileOperations::Sync(fd);
    }
    int Close(int fd) const override {
        Note("close", fd);
        return FileOperations::Close(fd);
    }
    int Rename(const std::string& from, const std::string& to) const override {
        m_calls.push_back("rename " + Shown(from) + " " + Shown(to));
        return FileOperations::Rename(from, to);
    }

    const std::vector<std::string>& Calls() const { return m_calls; }

private:
    void Note(const char* call, int fd) const {
        m_calls.push_back(std::string(call) + " " +
                          Shown(fs::read_symlink("/proc/self/fd/" + std::to_string(fd))));
    }
    std::string Shown(const fs::path& path) const {
        return fs::weakly_canonical(path).lexically_relative(m_folder).string();
    }

    fs::path m_folder;
    mutable std::vector<std::string> m_calls;
};

uid_t OwnerOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

gid_t GroupOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_gid : static_cast<gid_t>(-1);
}

int OpenDescriptors() {
    return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

using FileReplacement = ProfileFolder;

// The new text is on the disk before its name takes the old file's place, and the new name is on
// the disk before the caller is told: a power cut at any moment leaves the old file or the new
// one, and never the old one after a save was reported.
TEST_F(FileReplacement, TheNewFileIsSyncedBeforeTheRenameAndTheFolderAfterIt) {
    const struct {
        const char* name;
        bool exists;
        std::function<int(const std::string&, const FileOperations&)> replace;
    } cases[] = {
        {"an edit of a file there is", true,
         [](const std::string& path, const FileOperations& files) {
             return ReplaceFileText(
                 path, [](std::string& text) { text += "b\n"; }, files);
         }},
        {"a new text for a file not there yet", false,
         [](const std::string& path, const FileOperations& files) {
             return ReplaceFileWith(
                 path, [] { return std::string("b\n"); }, files);
         }},
    };
    for (const auto& c : cases) {
        fs::remove(Path("f"));
        if (c.exists) {
            WriteWholeFile(Path("f"), "a\n");
        }
        const RecordingFileOperations files(fs::canonical(m_folder));
        ASSERT_EQ(c.replace(Path("f"), files), 0) << c.name;
        EXPECT_EQ(files.Calls(), (std::vector<std::string>{
                                     "lock .f.lock", "create .f.new", "write .f.new", "sync .f.new",
                                     "close .f.new", "rename .f.new f", "sync ."}))
            << c.name;
        EXPECT_EQ(ReadWholeFile(Path("f")), c.exists ? "a\nb\n" : "b\n") << c.name;
    }
}

class FailedReplacement : public ProfileFolder,
                          public testing::WithParamInterface<FileWriteStep> {};

TEST_P(FailedReplacement, ReleasesWhatItTookAndLeavesTheOldFile) {
    WriteWholeFile(Path(), "; mine\n[Properties]\nInterval=30\n");
    const std::string before = ReadWholeFile(Path());
    const int descriptors = OpenDescriptors();
    const FailingFileOperations failing(GetParam());
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(ReplaceFileText(
                      Path(), [i](std::string& text) { text += std::to_string(i); }, failing),
                  EIO);
    }
    ASSERT_EQ(OpenDescriptors(), descriptors);
    EXPECT_EQ(ReadWholeFile(Path()), before);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    // The lock went with the failed replacements: another process replaces the file at once.
    const std::string path = Path();
    EXPECT_EQ(InChild([&] {
                  alarm(10);
                  return ReplaceFileWith(path, [] { return std::string("new\n"); }) == 0 ? 0 : 1;
              }),
              0);
    EXPECT_EQ(ReadWholeFile(Path()), "new\n");
}

INSTANTIATE_TEST_SUITE_P(Steps, FailedReplacement,
                         testing::Values(FileWriteStep::Lock, FileWriteStep::Create,
                                         FileWriteStep::Write, FileWriteStep::Sync,
                                         FileWriteStep::Close, FileWriteStep::Rename),
                         [](const testing::TestParamInfo<FileWriteStep>& param) {
                             return std::string(StepName(param.param));
                         });

// A save under sudo in the user's own folder: the file stays the user's, whose own saves go on.
TEST_F(FileReplacement, RootReplacingAUsersFileGivesItBackToTheUser) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root";
    }
    ASSERT_EQ(::chown(m_folder.c_str(), kUser, kUser), 0);
    const std::string path = Path();
    const auto append = [&path](const char* line) {
        return ReplaceFileText(path, [line](std::string& text) { text += line; });
    };
    ASSERT_EQ(InChild([&] { return append("mine\n"); }, true), 0);
    ASSERT_EQ(OwnerOf(path), kUser);

    ASSERT_EQ(append("root's\n"), 0);
    EXPECT_EQ(OwnerOf(path), kUser);
    EXPECT_EQ(GroupOf(path), kUser);
    EXPECT_EQ(InChild([&] { return append("mine again\n"); }, true), 0);
    EXPECT_EQ(ReadWholeFile(path), "mine\nroot's\nmine again\n");
}

}  // namespace
