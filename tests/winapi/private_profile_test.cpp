// SPDX-License-Identifier: GPL-3.0-or-later
// The private-profile calls on real files: defaults, buffers, what a write keeps and makes, links,
// other processes' changes, racy stamps, the read turns, odd files in the file's place and writes
// that fail.
#include "winapi/private_profile.h"
#include "system/file_stamp_testing.h"
#include "system/file_watch_testing.h"
#include "system/profile_file.h"
#include "system/profile_file_testing.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/file_text.h"
#include "tests/winapi/profile_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

TEST_F(ProfileFolder, NoFileReadsTheDefaultsAndCreatesNothing) {
    EXPECT_EQ(Read("Properties", "Default Host", "localhost", Path()), "localhost");
    // A null default reads as an empty string.
    EXPECT_EQ(Read("Properties", "Default Host", nullptr, Path()), "");
    EXPECT_EQ(GetPrivateProfileInt("Properties", "Interval", 60, Path().c_str()), 60U);
    // The result is unsigned, so a default of -1 comes back as 0xFFFFFFFF.
    EXPECT_EQ(GetPrivateProfileInt("Properties", "Interval", -1, Path().c_str()), 0xFFFFFFFFU);
    EXPECT_FALSE(fs::exists(Path()));
}

// A key that is present with nothing after the equals sign counts as found: its text is empty and
// its number is 0, not the 60 passed as default. Only a key that is absent gives the default.
TEST_F(ProfileFolder, EmptyValueReadsEmptyNotTheDefault) {
    WriteWholeFile(Path(), "[Properties]\nDefault Host=\nInterval=\n");
    EXPECT_EQ(Read("Properties", "Default Host", "localhost", Path()), "");
    EXPECT_EQ(GetPrivateProfileInt("Properties", "Interval", 60, Path().c_str()), 0U);
    EXPECT_EQ(Read("Properties", "Absent", "localhost", Path()), "localhost");
}

// The size includes the terminator, and the result counts the characters without it. With size 4,
// "abcdef" gives "abc" and 3, and the default "defaults" is cut the same way to "def". With size 1
// there is room for the terminator alone, so the result is 0.
TEST_F(ProfileFolder, BufferTakesAtMostSizeMinusOneCharacters) {
    WriteWholeFile(Path(), "[S]\nk=abcdef\n");
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, 4, Path().c_str()), 3U);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(GetPrivateProfileString("S", "absent", "defaults", buffer, 4, Path().c_str()), 3U);
    EXPECT_STREQ(buffer, "def");
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, 1, Path().c_str()), 0U);
    EXPECT_STREQ(buffer, "");

    WriteWholeFile(Path(), "[S]\nk=" + std::string(5000, 'v') + "\n");
    // 5000 characters come back as 4095, which is what a buffer of 4096 holds besides its
    // terminator.
    EXPECT_EQ(Read("S", "k", "", Path()), std::string(4095, 'v'));
}

// The first write makes both missing folder levels, and the second adds its section after a blank
// line. The folder made on the way is open to its owner only.
TEST_F(ProfileFolder, FirstWriteCreatesFolderAndFileWithLf) {
    const std::string path = (m_folder / "config" / "deeper" / "tethrin.INI").string();
    ASSERT_TRUE(
        WritePrivateProfileString("Properties", "Default Host", "example.org", path.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Advanced", "Echo", "1", path.c_str()));
    EXPECT_EQ(ReadWholeFile(path),
              "[Properties]\nDefault Host=example.org\n\n[Advanced]\nEcho=1\n");
    EXPECT_EQ(Read("Properties", "default host", "", path), "example.org");
    EXPECT_EQ(fs::status(m_folder / "config").permissions(), fs::perms(0700));
}

// Only the line of the changed key is rewritten: Interval = "30" loses its spaces and quotes and
// becomes Interval=45. The new key goes after Colour, the section's last key, and before the blank
// line, so it stays in its section. "properties" finds the existing header in spite of its case,
// and the added line ends in CR LF like the rest.
TEST_F(ProfileFolder, RewriteKeepsCommentsUnknownKeysOrderAndLineEnds) {
    const std::string before =
        "; written by hand\r\n[Properties]\r\nInterval = \"30\"\r\nColour=blue\r\n\r\n"
        "[Mine]\r\nx=1\r\n";
    WriteWholeFile(Path(), before);
    // The quotes around the stored value are not part of it, so "30" reads as the number 30.
    EXPECT_EQ(GetPrivateProfileInt("PROPERTIES", "interval", 60, Path().c_str()), 30U);
    ASSERT_TRUE(WritePrivateProfileString("Properties", "Interval", "45", Path().c_str()));
    ASSERT_TRUE(WritePrivateProfileString("properties", "Default Host", "h", Path().c_str()));
    EXPECT_EQ(ReadWholeFile(Path()),
              "; written by hand\r\n[Properties]\r\nInterval=45\r\nColour=blue\r\n"
              "Default Host=h\r\n\r\n[Mine]\r\nx=1\r\n");
    EXPECT_EQ(GetPrivateProfileInt("Properties", "Interval", 60, Path().c_str()), 45U);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(ProfileFolder, IntegerRoundTripsThroughItsSignedText) {
    ASSERT_TRUE(WritePrivateProfileString("Properties", "Interval", "-1294967296", Path().c_str()));
    // The negative text is taken modulo 2^32: 4294967296 - 1294967296 = 3000000000.
    EXPECT_EQ(GetPrivateProfileInt("Properties", "Interval", 60, Path().c_str()), 3000000000U);
}

class ProfilePermissions : public ProfileFolder, public testing::WithParamInterface<int> {};

// A write puts a new file in the old one's place, so the mode has to be carried over explicitly.
// Of the modes below, 0664 would lose its group write bit under the common umask of 022 if it were
// only passed at creation.
TEST_P(ProfilePermissions, WriteKeepsTheFilesMode) {
    WriteWholeFile(Path(), "[S]\nk=1\n");
    fs::permissions(Path(), fs::perms(GetParam()));
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "2", Path().c_str()));
    EXPECT_EQ(fs::status(Path()).permissions(), fs::perms(GetParam()));
    EXPECT_EQ(Read("S", "k", "", Path()), "2");
}

INSTANTIATE_TEST_SUITE_P(Modes, ProfilePermissions, testing::Values(0600, 0640, 0644, 0664));

// Renaming a new file onto the link's own path would replace the link with a plain file and leave
// the target stale. The write therefore has to land on the target, and the link must keep its
// relative text.
TEST_F(ProfileFolder, WriteThroughSymbolicLinkReplacesTheTargetAndKeepsTheLink) {
    fs::create_directory(m_folder / "dotfiles");
    WriteWholeFile(m_folder / "dotfiles" / "tethrin.INI", "[S]\nk=1\n");
    fs::create_symlink("dotfiles/tethrin.INI", Path());  // relative, as dotfile managers make them
    EXPECT_EQ(Read("S", "k", "", Path()), "1");

    ASSERT_TRUE(WritePrivateProfileString("S", "k", "2", Path().c_str()));
    EXPECT_TRUE(fs::is_symlink(Path()));
    EXPECT_EQ(fs::read_symlink(Path()), "dotfiles/tethrin.INI");
    EXPECT_EQ(ReadWholeFile(m_folder / "dotfiles" / "tethrin.INI"), "[S]\nk=2\n");
    EXPECT_EQ(Read("S", "k", "", Path()), "2");
}

TEST_F(ProfileFolder, OthersChangesAreSeenByTheNextRead) {
    WriteWholeFile(Path(), "[S]\nk=1\n");
    EXPECT_EQ(Read("S", "k", "", Path()), "1");
    WriteWholeFile(Path(), "[S]\nk=22\n");  // in place: same inode, other size
    EXPECT_EQ(Read("S", "k", "", Path()), "22");

    // Same size, only the modification time tells; it is compared to the nanosecond.
    struct stat st {};
    // Taken while the file still holds 22, so it is the stamp the last read saw.
    ASSERT_EQ(stat(Path().c_str(), &st), 0);
    WriteWholeFile(Path(), "[S]\nk=33\n");
    timespec times[2] = {st.st_atim, st.st_mtim};
    // Moves the stamp by a single nanosecond. 999999999 wraps to 0, which is still a valid field
    // and still differs from the old one.
    times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
    ASSERT_EQ(utimensat(AT_FDCWD, Path().c_str(), times, 0), 0);
    EXPECT_EQ(Read("S", "k", "", Path()), "33");
}

constexpr long long kSecond = 1000000000LL;

long long Now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * kSecond + now.tv_nsec;
}

// The access time is left alone. The stamp is split into seconds and the rest, so 1500000000
// becomes 1 s and 500000000 ns; it must not be negative, since the remainder would then be no
// valid nanosecond field.
void SetModified(const std::string& path, long long nanoseconds) {
    const timespec times[2] = {{0, UTIME_OMIT}, {nanoseconds / kSecond, nanoseconds % kSecond}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Where the kernel cannot tell of a file's changes, the engine looks at the file (stat) itself.
class ProfileLooks : public ProfileFolder {
    // As a member it is in force before SetUp runs and until the fixture is destroyed, so no read
    // in these tests can rely on a notice.
    const ScopedFileWatchUnavailable m_unwatched;
};

TEST_F(ProfileLooks, AnUnchangedFileIsNotParsedAgain) {
    WriteWholeFile(Path(), "[S]\nk=1\n");
    const long long anHourAgo = Now() - 3600 * kSecond + 1;
    SetModified(Path(), anHourAgo);
    EXPECT_EQ(Read("S", "k", "", Path()), "1");
    // Change the text behind the cache's back: same inode, size and modification time.
    WriteWholeFile(Path(), "[S]\nk=2\n");
    SetModified(Path(), anHourAgo);
    // The file holds 2 by now; reading 1 shows that the earlier parse answered.
    EXPECT_EQ(Read("S", "k", "", Path()), "1");
}

// A file changed within one clock step of its parse may change again under the same stamp, so
// that parse is not trusted: the next read parses again.
struct RacyStamp {
    // With changeSeen true the first parse must not be reused, so the second read gives "2"; with
    // false it is trusted and the old "1" is returned.
    const char* name;
    long long clockStep;  // -1: the system clock's own
    long long age;        // of the file's stamp when it is first read
    bool wholeSeconds;    // a stamp with no fraction, as file systems with coarse times keep
    bool changeSeen;      // a same-size change under the same stamp is read
    friend void PrintTo(const RacyStamp& c, std::ostream* os) { *os << c.name; }
};

class ProfileRacyStamp : public ProfileLooks, public testing::WithParamInterface<RacyStamp> {};

TEST_P(ProfileRacyStamp, ParseOfARecentlyChangedFileIsNotTrusted) {
    const RacyStamp& c = GetParam();
    const ScopedFileClockStep step(c.clockStep);
    long long stamp = Now() - c.age;
    // Rounding down to a whole second can add almost a second to the age. Otherwise the lowest bit
    // is set: an odd number is never a multiple of 1000000000, so the stamp surely has a fraction.
    stamp = c.wholeSeconds ? stamp - stamp % kSecond : stamp | 1;
    WriteWholeFile(Path(), "[S]\nk=1\n");
    SetModified(Path(), stamp);
    EXPECT_EQ(Read("S", "k", "", Path()), "1");
    WriteWholeFile(Path(), "[S]\nk=2\n");  // in place: same inode and size
    SetModified(Path(), stamp);
    EXPECT_EQ(Read("S", "k", "", Path()), c.changeSeen ? "2" : "1");
}

// With a step of 10 s, a stamp 5 s old is still racy and one 11 s old is not. A stamp ahead of the
// clock is not trusted either. Whole-second stamps get about two seconds whatever the step: with a
// step of 1 ms, an age of 1 s, between 1 and 2 s after rounding, is distrusted, while the same age
// with a fraction is trusted.
INSTANTIATE_TEST_SUITE_P(
    Stamps, ProfileRacyStamp,
    testing::Values(RacyStamp{"SystemStepJustChanged", -1, 0, false, true},
                    RacyStamp{"SystemStepAnHourOld", -1, 3600 * kSecond, false, false},
                    RacyStamp{"WithinTheStep", 10 * kSecond, 5 * kSecond, false, true},
                    RacyStamp{"JustPastTheStep", 10 * kSecond, 11 * kSecond, false, false},
                    RacyStamp{"InTheFuture", kSecond / 1000, -60 * kSecond, false, true},
                    RacyStamp{"WholeSecondsWithinTwo", kSecond / 1000, kSecond, true, true},
                    RacyStamp{"WholeSecondsPastTwo", kSecond / 1000, 3 * kSecond, true, false},
                    RacyStamp{"FractionPastTheStep", kSecond / 1000, kSecond, false, false}),
    [](const testing::TestParamInfo<RacyStamp>& param) { return std::string(param.param.name); });

TEST_F(ProfileFolder, OwnWriteIsSeenEvenWhenTheNewFileHasTheOldOnesIdentity) {
    // Every parse trusted, so only the write itself can tell the cache.
    const ScopedFileClockStep step(0);
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "a", Path().c_str()));
    // This read fills the cache with the parse that the later write has to displace.
    EXPECT_EQ(Read("S", "k", "", Path()), "a");
    struct stat cached {};
    ASSERT_EQ(stat(Path().c_str(), &cached), 0);

    // Each write makes a new file; the file system soon hands the cached one's inode out again,
    // and within one clock tick the new file would then look exactly like the cached one.
    std::string value;
    struct stat st {};
    for (char c = 'b'; c <= 'z'; ++c) {
        // Always one letter, so the new file also has the size of the cached one.
        value = std::string(1, c);
        ASSERT_TRUE(WritePrivateProfileString("S", "k", value.c_str(), Path().c_str()));
        ASSERT_EQ(stat(Path().c_str(), &st), 0);
        if (st.st_ino == cached.st_ino) {
            break;
        }
    }
    // Without the reused inode the two files can be told apart anyway, and the last check would
    // prove nothing.
    if (st.st_ino != cached.st_ino) {
        GTEST_SKIP() << "this file system did not reuse the inode";
    }
    // With the old modification time put back, inode, size and stamp all match what was cached. A
    // cache that relied on them alone would answer "a" below.
    const timespec times[2] = {cached.st_atim, cached.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, Path().c_str(), times, 0), 0);
    EXPECT_EQ(Read("S", "k", "", Path()), value);
}

// A turn of reads (a timer's tick, a dispatched message) looks at the file once.
class ProfileTurn : public ProfileLooks {
protected:
    // The override replaces the base's SetUp, so that has to be called here, and before the file
    // is written. The hour-old stamp makes the first parse one that can be trusted.
    void SetUp() override {
        ProfileLooks::SetUp();
        WriteWholeFile(Path(), "[A]\nk1=1\nk2=2\nk3=3\nk4=4\nk5=5\nk6=6\n");
        SetModified(Path(), Now() - 3600 * kSecond);
    }
    // The sum of the six keys and the looks their reads took.
    std::pair<UINT, std::uint64_t> ReadSix() const {
        // The counter keeps running across reads, so only its difference belongs to these six.
        const std::uint64_t before = ProfileFileLooks();
        UINT sum = 0;
        for (const char* key : {"k1", "k2", "k3", "k4", "k5", "k6"}) {
            // The default of 100 shows up in the sum: the file as first written gives 1+2+3+4+5+6
            // = 21, a missing file 600.
            sum += GetPrivateProfileInt("A", key, 100, Path().c_str());
        }
        return {sum, ProfileFileLooks() - before};
    }
    // Another process's change: same inode, another size and stamp.
    void ChangeBehindTheCache() const {
        // k1 goes from 1 to 10, which makes the file one byte longer and raises the sum from 21 to
        // 30. The new stamp is half an hour old, so it differs from the first one and is old
        // enough to be trusted.
        WriteWholeFile(Path(), "[A]\nk1=10\nk2=2\nk3=3\nk4=4\nk5=5\nk6=6\n");
        SetModified(Path(), Now() - 1800 * kSecond);
    }
};

TEST_F(ProfileTurn, ReadsWithoutATurnLookEachTime) {
    // Six reads, six looks: the parse is reused, but each read first checks the file.
    EXPECT_EQ(ReadSix(), std::make_pair(21u, std::uint64_t{6}));
}

TEST_F(ProfileTurn, ReadsOfOneTurnLookOnceAndAChangeByAnotherProcessIsSeenAtTheNext) {
    {
        const ProfileReadTurn turn;
        EXPECT_EQ(ReadSix(), std::make_pair(21u, std::uint64_t{1}));
        ChangeBehindTheCache();
        // The old sum with no look at all: reads within a turn agree with each other even though
        // the file has already changed.
        EXPECT_EQ(ReadSix(), std::make_pair(21u, std::uint64_t{0})) << "within the turn";
    }
    // The first turn has ended with its block, so this one starts afresh and its first read looks.
    const ProfileReadTurn next;
    EXPECT_EQ(ReadSix(), std::make_pair(30u, std::uint64_t{1}));
}

TEST_F(ProfileTurn, ARacyStampIsParsedOnceATurnAndNotTrustedByTheNext) {
    const ScopedFileClockStep step(10 * kSecond);
    // Five seconds old under a step of ten, so a parse of this file is not trusted beyond its
    // turn.
    const long long stamp = (Now() - 5 * kSecond) | 1;
    SetModified(Path(), stamp);
    {
        const ProfileReadTurn turn;
        // The distrust does not cost a look per read: the turn keeps its one parse for all six.
        EXPECT_EQ(ReadSix(), std::make_pair(21u, std::uint64_t{1}));
    }
    WriteWholeFile(Path(), "[A]\nk1=9\nk2=2\nk3=3\nk4=4\nk5=5\nk6=6\n");  // same size
    SetModified(Path(), stamp);
    const ProfileReadTurn next;
    // Inode, size and stamp are those of the first parse, so only the distrust makes this turn
    // parse again. The sum is 9 + 20 = 29, not the old 21.
    EXPECT_EQ(ReadSix(), std::make_pair(29u, std::uint64_t{1}));
}

TEST_F(ProfileTurn, AFileThatIsNotThereIsLookedForOnce) {
    const ProfileReadTurn turn;
    // Removed after the turn began but before its first read. That the file is missing is
    // remembered like a parse: six defaults of 100 for one look.
    std::filesystem::remove(Path());
    EXPECT_EQ(ReadSix(), std::make_pair(600u, std::uint64_t{1}));
}

TEST_F(ProfileTurn, OwnWritesAreSeenAtOnce) {
    const ProfileReadTurn turn;
    EXPECT_EQ(ReadSix().first, 21u);
    ASSERT_TRUE(WritePrivateProfileString("A", "k1", "10", Path().c_str()));
    // The write ends what the turn had remembered, so the next read looks once more: 21 - 1 + 10 =
    // 30.
    EXPECT_EQ(ReadSix(), std::make_pair(30u, std::uint64_t{1}));
    {
        // While this object lives, a write is held back until Commit, but reads already answer
        // with it: 30 - 2 + 11 = 39. After the commit the file is looked at once and gives the
        // same sum.
        ProfileChange change;
        ASSERT_TRUE(WritePrivateProfileString("A", "k2", "11", Path().c_str()));
        EXPECT_EQ(ReadSix().first, 39u) << "a change not stored yet";
        ASSERT_TRUE(change.Commit(nullptr));
    }
    EXPECT_EQ(ReadSix(), std::make_pair(39u, std::uint64_t{1}));
}

// A nested turn, or LookAgain, stands for an event loop that ran between the enclosing turn's
// reads: the enclosing one looks again.
struct Interruption {
    const char* name;
    std::function<void()> interrupt;
    friend void PrintTo(const Interruption& c, std::ostream* os) { *os << c.name; }
};

class ProfileTurnInterrupted : public ProfileTurn,
                               public testing::WithParamInterface<Interruption> {};

TEST_P(ProfileTurnInterrupted, MakesTheEnclosingTurnLookAgain) {
    const ProfileReadTurn turn;
    // The turn must already have taken its look, or the reads after the interruption would see the
    // change without one.
    EXPECT_EQ(ReadSix().first, 21u);
    ChangeBehindTheCache();
    GetParam().interrupt();
    // Without the interruption this would be 21 with no look, as for any other reads within one
    // turn.
    EXPECT_EQ(ReadSix(), std::make_pair(30u, std::uint64_t{1}));
}

// The inner turn ends as soon as it has begun and reads nothing; that it existed is enough to make
// the outer one look again.
INSTANTIATE_TEST_SUITE_P(
    Ways, ProfileTurnInterrupted,
    testing::Values(Interruption{"NestedTurn", [] { const ProfileReadTurn inner; }},
                    Interruption{"LookAgain", [] { ProfileReadTurn::LookAgain(); }}),
    [](const testing::TestParamInfo<Interruption>& param) {
        return std::string(param.param.name);
    });

struct BadFile {
    const char* name;
    // A std::string and not a pointer, so that a text may hold NUL bytes.
    std::string text;
    std::string expectedHost;
    UINT expectedInterval;
    friend void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }
};

class ProfileBadFile : public ProfileFolder, public testing::WithParamInterface<BadFile> {};

TEST_P(ProfileBadFile, ReadsAsWhatItHolds) {
    WriteWholeFile(Path(), GetParam().text);
    EXPECT_EQ(Read("Properties", "Default Host", "localhost", Path()), GetParam().expectedHost);
    EXPECT_EQ(GetPrivateProfileInt("Properties", "Interval", 60, Path().c_str()),
              GetParam().expectedInterval);
    // And a write over it still works, keeping what it held.
    ASSERT_TRUE(WritePrivateProfileString("Properties", "Echo", "1", Path().c_str()));
    EXPECT_EQ(GetPrivateProfileInt("Properties", "Echo", 0, Path().c_str()), 1U);
    // Read again after the write: the odd content around the key must not have cost the file its
    // host.
    EXPECT_EQ(Read("Properties", "Default Host", "localhost", Path()), GetParam().expectedHost);
}

std::string RandomBytes(std::size_t n) {
    // The fixed seed gives the same bytes on each run, so the expected values of the binary cases
    // cannot change by chance.
    std::mt19937 random(12345);
    std::string bytes(n, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    return bytes;
}

// The s suffix keeps the bytes after the first NUL, so that host is five characters long. The line
// break before [Properties] ends the random line, or the header would not start a line of its own.
// Keys ahead of any section belong to none and read as defaults. The ten-megabyte value is cut to
// 4095 characters by the reader's buffer, not by the parser.
INSTANTIATE_TEST_SUITE_P(
    Files, ProfileBadFile,
    testing::Values(
        BadFile{"Binary", RandomBytes(65536), "localhost", 60},
        BadFile{"BinaryAroundSection",
                RandomBytes(4096) + "\n[Properties]\nInterval=5\n" + RandomBytes(4096), "localhost",
                5},
        BadFile{"NulBytes", "[Properties]\nDefault Host=ab\0cd\n\0\0\0\nInterval=7\n"s, "ab\0cd"s,
                7},
        BadFile{"TenMegabyteLine",
                "[Properties]\nJunk" + std::string(10 << 20, 'x') + "\nInterval=8\n", "localhost",
                8},
        BadFile{"TenMegabyteValue",
                "[Properties]\nInterval=9\nDefault Host=" + std::string(10 << 20, 'h') + "\n",
                std::string(4095, 'h'), 9},
        BadFile{"KeysBeforeAnySection", "Interval=1\nDefault Host=x\n", "localhost", 60},
        BadFile{"NoLineEndAtAll", "Interval=1", "localhost", 60}),
    [](const testing::TestParamInfo<BadFile>& param) { return std::string(param.param.name); });

// The refused write must neither replace the directory nor leave a helper file beside it.
TEST_F(ProfileFolder, DirectoryInPlaceReadsDefaultsAndRefusesWrites) {
    fs::create_directory(Path());
    EXPECT_EQ(Read("Properties", "Default Host", "localhost", Path()), "localhost");
    EXPECT_EQ(GetPrivateProfileInt("Properties", "Interval", 60, Path().c_str()), 60U);
    EXPECT_FALSE(WritePrivateProfileString("Properties", "Interval", "1", Path().c_str()));
    EXPECT_TRUE(fs::is_directory(Path()));
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// Opening a FIFO for reading normally blocks until a writer comes, and none does here. A reader
// that simply opened the path would hang the test, not fail it.
TEST_F(ProfileFolder, FifoInPlaceDoesNotHangAReader) {
    ASSERT_EQ(mkfifo(Path().c_str(), 0644), 0);
    EXPECT_EQ(Read("Properties", "Default Host", "localhost", Path()), "localhost");
    EXPECT_FALSE(WritePrivateProfileString("Properties", "Interval", "1", Path().c_str()));
}

TEST_F(ProfileFolder, UnreadableFileReadsTheDefaults) {
    WriteWholeFile(Path(), "[Properties]\nInterval=5\n");
    fs::permissions(Path(), fs::perms::none);
    const std::string path = Path();
    // Run in a child with the flag for dropped privileges, since root may read a file whatever its
    // mode. The child's result tells which half failed: 1 when the read did not give the default,
    // 2 when the write went through.
    EXPECT_EQ(InChild(
                  [&] {
                      if (GetPrivateProfileInt("Properties", "Interval", 60, path.c_str()) != 60) {
                          return 1;
                      }
                      return WritePrivateProfileString("Properties", "Interval", "6",
                                                       path.c_str()) == FALSE
                                 ? 0
                                 : 2;
                  },
                  true),
              0);
}

// Every way a write can fail leaves the old file whole, readable and alone in its folder.
struct FailedWrite {
    const char* name;
    bool unprivileged;
    // prepare runs in the test's own process and sets up the files; inChild runs in the child just
    // before the write, so a limit or signal setting made there does not reach later tests.
    std::function<void(const std::string& folder, const std::string& path)> prepare;
    std::function<void()> inChild;
    friend void PrintTo(const FailedWrite& c, std::ostream* os) { *os << c.name; }
};

class ProfileFailedWrite : public ProfileFolder, public testing::WithParamInterface<FailedWrite> {};

TEST_P(ProfileFailedWrite, LeavesTheOldFileWhole) {
    const std::string before = "; mine\n[Properties]\nInterval=30\nDefault Host=old\n";
    WriteWholeFile(Path(), before);
    GetParam().prepare(m_folder.string(), Path());
    const std::string path = Path();
    // Long enough to take the new file past the 1024 bytes that the FullDisk case allows.
    const std::string bigValue(4096, 'n');
    EXPECT_EQ(InChild(
                  [&] {
                      GetParam().inChild();
                      return WritePrivateProfileString("Properties", "Default Host",
                                                       bigValue.c_str(), path.c_str()) == FALSE
                                 ? 0
                                 : 1;
                  },
                  GetParam().unprivileged),
              0);
    // Undoes what prepare set, so that the checks below, and the removal of the folder, are not
    // stopped by its permissions.
    fs::permissions(m_folder, fs::perms(0755));
    fs::permissions(Path(), fs::perms(0644));
    EXPECT_EQ(ReadWholeFile(Path()), before);
    EXPECT_EQ(Read("Properties", "Default Host", "", Path()), "old");
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Causes, ProfileFailedWrite,
    testing::Values(
        FailedWrite{"ReadOnlyFile", false,
                    [](const std::string&, const std::string& path) {
                        // Replacing a file by rename needs rights on the folder only, so a
                        // read-only mode is honoured only if the write checks for it. The case
                        // keeps its privileges and must be refused all the same.
                        fs::permissions(path, fs::perms(0444));
                    },
                    [] {}},
        FailedWrite{"ReadOnlyFolder", true,
                    [](const std::string& folder, const std::string&) {
                        // Without the write bit no new file can be made in the folder. Root would
                        // pass over that, so this case drops its privileges.
                        fs::permissions(folder, fs::perms(0555));
                    },
                    [] {}},
        // A file size limit fails the write the way a full disk does, and works for root too.
        FailedWrite{"FullDisk", false, [](const std::string&, const std::string&) {},
                    [] {
                        // By default the signal sent on passing the limit ends the process;
                        // ignored, it lets the write fail with an error that the code has to
                        // handle.
                        std::signal(SIGXFSZ, SIG_IGN);
                        const rlimit limit{1024, 1024};
                        setrlimit(RLIMIT_FSIZE, &limit);
                    }}),
    [](const testing::TestParamInfo<FailedWrite>& param) { return std::string(param.param.name); });

// A line break would add lines of its own to the file: a section or key another program never
// wrote, or a second value.
struct LineBreakWrite {
    const char* name;
    std::string section;
    std::string key;
    std::string value;
    friend void PrintTo(const LineBreakWrite& c, std::ostream* os) { *os << c.name; }
};

class ProfileLineBreak : public ProfileFolder,
                         public testing::WithParamInterface<LineBreakWrite> {};

// The refusal covers section, key and value alike, and the first file must stay as it was to the
// byte.
TEST_P(ProfileLineBreak, IsRefusedAndChangesNothing) {
    const LineBreakWrite& c = GetParam();
    const std::string before = "[Properties]\r\nDefault Host=old\r\n";
    WriteWholeFile(Path(), before);
    EXPECT_FALSE(WritePrivateProfileString(c.section.c_str(), c.key.c_str(), c.value.c_str(),
                                           Path().c_str()));
    EXPECT_EQ(ReadWholeFile(Path()), before);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});

    // A path whose folder does not exist yet: the text has to be checked before anything is
    // created, or the refused write would leave an empty folder behind.
    const std::string fresh = (m_folder / "fresh" / "tethrin.INI").string();
    EXPECT_FALSE(WritePrivateProfileString(c.section.c_str(), c.key.c_str(), c.value.c_str(),
                                           fresh.c_str()));
    EXPECT_FALSE(fs::exists(m_folder / "fresh"));
}

// A lone CR is refused just like LF, even at the very end, where it would blend into the line's
// own ending. ValueAddsASection would turn one value into three lines: the host, an [Advanced]
// header and the key FTP=1.
INSTANTIATE_TEST_SUITE_P(
    Parts, ProfileLineBreak,
    testing::Values(LineBreakWrite{"ValueLf", "Properties", "Default Host", "a\nb"},
                    LineBreakWrite{"ValueCrAtEnd", "Properties", "Default Host", "host\r"},
                    LineBreakWrite{"ValueAddsASection", "Properties", "Default Host",
                                   "h\r\n[Advanced]\r\nFTP=1"},
                    LineBreakWrite{"ValueLfFirst", "Properties", "Default Host", "\nx"},
                    LineBreakWrite{"SectionLf", "Prop\nerties", "Default Host", "h"},
                    LineBreakWrite{"SectionCr", "Properties\r", "Default Host", "h"},
                    LineBreakWrite{"KeyLf", "Properties", "Default\nHost", "h"},
                    LineBreakWrite{"KeyCr", "Properties", "\rDefault Host", "h"}),
    [](const testing::TestParamInfo<LineBreakWrite>& param) {
        return std::string(param.param.name);
    });

}  // namespace
