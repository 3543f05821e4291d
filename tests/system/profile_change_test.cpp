// SPDX-License-Identifier: GPL-3.0-or-later
// A change of several keys stored as one replacement of the settings file, whole or not at all,
// and what root may and may not do to a user's files.
#include "system/profile_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "system/profile_replace_testing.h"
#include "tests/support/failing_file_operations.h"
#include "tests/support/file_text.h"
#include "tests/winapi/profile_folder.h"

namespace {

namespace fs = std::filesystem;

// Checks that writes made while a ProfileChange lives are held back, visible to the writing thread
// alone, and reach the file together at Commit. The writes are not handed the change, so it must
// be constructed before them on the same thread, and committed before it goes out of scope.
// Further tests make each storing step fail in turn and expect the old file back, then check whose
// files root creates and which links it follows.
constexpr uid_t kOtherUser = 65534;

// Reads on a fresh thread, which has no part in the caller's pending change and so sees what is
// stored. The join comes before the return, so the captured references stay valid.
std::optional<std::string> ReadOnAnotherThread(const std::string& path, const char* section,
                                               const char* key) {
    std::optional<std::string> value;
    std::thread([&] { value = ReadProfileValue(path.c_str(), section, key); }).join();
    return value;
}

// Uses lstat, so a link would report its own owner and not its target's. A failed call gives uid
// -1, which matches no owner expected here.
uid_t OwnerOf(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

class ProfileChangeTest : public ProfileFolder {
protected:
    bool Write(const char* section, const char* key, const char* value) {
        return WriteProfileValue(Path().c_str(), section, key, value);
    }
    std::optional<std::string> Read(const char* section, const char* key) {
        return ReadProfileValue(Path().c_str(), section, key);
    }
};

TEST_F(ProfileChangeTest, TheWritesAreOneReplacementSeenByThisThreadAtOnceAndByAllOnceStored) {
    WriteWholeFile(Path(), "[S]\na=0\n");
    // Only the difference from this count is compared, so replacements made earlier in the process
    // do not matter.
    const unsigned long long before = ProfileReplacements();
    ProfileChange change;
    ASSERT_TRUE(Write("S", "a", "1"));
    ASSERT_TRUE(Write("S", "b", "2"));
    ASSERT_TRUE(Write("T", "c", "3"));
    // Names match without case, so this overwrites the pending a=1. The stored line takes the
    // spelling of the last write, hence A=4 in the file below.
    ASSERT_TRUE(Write("s", "A", "4"));
    EXPECT_EQ(ProfileReplacements(), before);
    EXPECT_EQ(ReadWholeFile(Path()), "[S]\na=0\n");
    EXPECT_EQ(Read("S", "a"), "4");
    EXPECT_EQ(Read("T", "c"), "3");
    EXPECT_EQ(ReadOnAnotherThread(Path(), "S", "a"), "0");
    EXPECT_EQ(ReadOnAnotherThread(Path(), "T", "c"), std::nullopt);

    ProfileSaveFailure failure;
    ASSERT_TRUE(change.Commit(&failure));
    EXPECT_EQ(ProfileReplacements(), before + 1);
    EXPECT_EQ(ReadWholeFile(Path()), "[S]\nA=4\nb=2\n\n[T]\nc=3\n");
    EXPECT_EQ(ReadOnAnotherThread(Path(), "S", "a"), "4");
    EXPECT_EQ(Read("S", "b"), "2");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(ProfileChangeTest, AKeyAnotherWriterStoredMeanwhileIsKept) {
    WriteWholeFile(Path(), "[S]\na=0\n");
    ProfileChange change;
    ASSERT_TRUE(Write("S", "a", "1"));
    // The other thread's write does not join this thread's change and is stored at once. Commit
    // must therefore apply its keys to the file as it then stands; writing back a copy taken
    // earlier would lose x=9.
    std::thread([this] { EXPECT_TRUE(Write("Other", "x", "9")); }).join();
    EXPECT_EQ(ReadWholeFile(Path()), "[S]\na=0\n\n[Other]\nx=9\n");
    ASSERT_TRUE(change.Commit(nullptr));
    EXPECT_EQ(ReadWholeFile(Path()), "[S]\na=1\n\n[Other]\nx=9\n");
}

TEST_F(ProfileChangeTest, WhatIsNotCommittedIsDroppedAndARefusedTextNeverJoins) {
    WriteWholeFile(Path(), "[S]\na=0\n");
    {
        ProfileChange change;
        ASSERT_TRUE(Write("S", "a", "1"));
        // A line break in the value would split the entry into two lines, so the write is refused
        // at once, not at Commit.
        EXPECT_FALSE(Write("S", "b", "two\nlines"));
        EXPECT_EQ(Read("S", "b"), std::nullopt);
    }
    EXPECT_EQ(Read("S", "a"), "0");
    EXPECT_EQ(ReadWholeFile(Path()), "[S]\na=0\n");
    // A change without writes commits successfully and does not replace the file.
    ProfileChange nothing;
    const unsigned long long before = ProfileReplacements();
    EXPECT_TRUE(nothing.Commit(nullptr));
    EXPECT_EQ(ProfileReplacements(), before);
}

TEST_F(ProfileChangeTest, AChangeThatCannotBeStoredLeavesTheFileAsItWasAndSaysWhy) {
    const std::string text = "; mine\n[S]\na=0\n";
    for (const FileWriteStep step :
         {FileWriteStep::Lock, FileWriteStep::Create, FileWriteStep::Write, FileWriteStep::Sync,
          FileWriteStep::Close, FileWriteStep::Rename}) {
        // Each round starts from the same text, so what one failing step did cannot hide in the
        // next round.
        WriteWholeFile(Path(), text);
        const FailingFileOperations failing(step);
        ProfileChange change(failing);
        // These writes succeed even though a storing step is set to fail: they are only held, and
        // the error appears at Commit.
        ASSERT_TRUE(Write("S", "a", "1"));
        ASSERT_TRUE(Write("T", "b", "2"));
        ProfileSaveFailure failure;
        EXPECT_FALSE(change.Commit(&failure)) << StepName(step);
        EXPECT_EQ(failure.path, Path());
        EXPECT_EQ(failure.errorNumber, EIO) << StepName(step);
        EXPECT_EQ(ReadWholeFile(Path()), text) << StepName(step);
        // The change is still in scope here, so the failed Commit itself must have dropped the
        // pending values.
        EXPECT_EQ(Read("S", "a"), "0") << "what the file holds, the change gone";
        EXPECT_EQ(Leftovers(), std::vector<std::string>{}) << StepName(step);
    }
}

TEST_F(ProfileChangeTest, AFolderTheWriterMayNotWriteGivesItsReason) {
    WriteWholeFile(Path(), "[S]\na=0\n");
    fs::permissions(m_folder, fs::perms(0755));
    // The file itself is writable by everyone, but storing replaces it by a rename, which needs
    // write permission on the folder. The refusal must therefore come from the folder's 0755.
    fs::permissions(Path(), fs::perms(0666));
    const std::string path = Path();
    const int status = InChild(
        [&path] {
            // Expectations that fail in a child process would not reach this one, so the outcome
            // travels back as a number.
            ProfileChange change;
            WriteProfileValue(path.c_str(), "S", "a", "1");
            ProfileSaveFailure failure;
            if (change.Commit(&failure)) {
                return 1;
            }
            return failure.errorNumber == EACCES && failure.path == path ? 0 : 2;
        },
        true);
    EXPECT_EQ(status, 0) << "1: stored; 2: another reason";
    EXPECT_EQ(ReadWholeFile(Path()), "[S]\na=0\n");
}

TEST_F(ProfileChangeTest, RootMakesWhatItWritesInAUsersFolderTheUsers) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root";
    }
    ASSERT_EQ(::chown(m_folder.c_str(), kOtherUser, kOtherUser), 0);
    const fs::path folder = m_folder / "config";
    const std::string path = (folder / "tethrin.INI").string();
    // The config folder does not exist yet, so this one write creates the folder, the lock file
    // and the settings file. Each must get the owner of the folder above it, or the user's own
    // write below would fail.
    ASSERT_TRUE(WriteProfileValue(path.c_str(), "S", "a", "1"));
    EXPECT_EQ(OwnerOf(folder), kOtherUser);
    EXPECT_EQ(OwnerOf(path), kOtherUser);
    EXPECT_EQ(OwnerOf(folder / ".tethrin.INI.lock"), kOtherUser);
    // The user can write it again.
    EXPECT_EQ(
        InChild([&path] { return WriteProfileValue(path.c_str(), "S", "a", "2") ? 0 : 1; }, true),
        0);
    EXPECT_EQ(ReadWholeFile(path), "[S]\na=2\n");
}

TEST_F(ProfileChangeTest, RootFollowsNoLinkOfAnotherUsers) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root";
    }
    const fs::path elsewhere = m_folder / "elsewhere";
    fs::create_directory(elsewhere);
    const fs::path victim = elsewhere / "victim";
    WriteWholeFile(victim.string(), "secret\n");
    fs::create_directory(m_folder / "user");
    ASSERT_EQ(::chown((m_folder / "user").c_str(), kOtherUser, kOtherUser), 0);
    const fs::path link = m_folder / "user" / "tethrin.INI";
    fs::create_symlink(victim, link);
    // lchown changes the link itself; chown would follow it and give the target away.
    ASSERT_EQ(::lchown(link.c_str(), kOtherUser, kOtherUser), 0);

    EXPECT_FALSE(WriteProfileValue(link.c_str(), "S", "a", "1"));
    {
        ProfileChange change;
        // Inside a change the write is accepted because it is only held. The link is refused at
        // Commit, with EACCES as the reason.
        ASSERT_TRUE(WriteProfileValue(link.c_str(), "S", "a", "1"));
        ProfileSaveFailure failure;
        EXPECT_FALSE(change.Commit(&failure));
        EXPECT_EQ(failure.errorNumber, EACCES);
    }
    EXPECT_EQ(ReadWholeFile(victim.string()), "secret\n");
    // The refusal must come before a lock or a new file is created beside the link's target.
    EXPECT_FALSE(fs::exists(elsewhere / ".victim.lock"));
    EXPECT_FALSE(fs::exists(elsewhere / ".victim.new"));

    // The same link as root's own is followed.
    ASSERT_EQ(::lchown(link.c_str(), 0, 0), 0);
    // Only the link's owner has changed since the refusals; the folder around it is still the
    // other user's. So it is the link's owner that decides.
    EXPECT_TRUE(WriteProfileValue(link.c_str(), "S", "a", "1"));
    EXPECT_EQ(ReadWholeFile(victim.string()), "secret\n\n[S]\na=1\n");
    // The replacement happens at the link's target; a rename onto the link's own path would have
    // turned it into a plain file.
    EXPECT_TRUE(fs::is_symlink(link));
}

}  // namespace
