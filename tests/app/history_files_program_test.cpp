// SPDX-License-Identifier: GPL-3.0-or-later
// The history's files as the real program writes them, run as root in namespaces of the test's
// own, with its wall clock faked by libfaketime (a minute a second, set back when the test says;
// its timers keep the real monotonic clock): a link planted in the history's place after start,
// a full disk filled and freed again, the clock set back. Judged from the files, the program's
// standard error and the echo server's records.
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "tests/support/loopback_server.h"
#include "tests/support/program_harness.h"
#include "tests/support/read_only_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kFakeTime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
constexpr std::string_view kHeader =
    "minute,service,conversations,failures,min_ms,avg_ms,max_ms,last_error\n";

std::uint16_t EchoPort() {
    const servent* entry = getservbyname("echo", "tcp");
    return entry == nullptr ? 0 : ntohs(static_cast<std::uint16_t>(entry->s_port));
}

struct Row {
    std::string minute;
    std::string service;
    unsigned long conversations;
};

// The rows of a minutes' file; a line that is not a whole row fails the test.
std::vector<Row> RowsOf(const std::string& text) {
    std::vector<Row> rows;
    if (text.empty()) {
        return rows;
    }
    EXPECT_EQ(text.substr(0, kHeader.size()), kHeader);
    EXPECT_EQ(text.back(), '\n') << "a row cut short";
    std::istringstream lines(text.substr(kHeader.size()));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, ',');) {
            fields.push_back(field);
        }
        if (!line.empty() && line.back() == ',') {
            fields.emplace_back();
        }
        EXPECT_EQ(fields.size(), 8u) << line;
        if (fields.size() == 8) {
            rows.push_back({fields[0], fields[1], std::stoul(fields[2])});
        }
    }
    return rows;
}

// Each service's minute once, in time's order, and the echo conversations of them all.
unsigned long CheckedEchoTotal(const std::vector<Row>& rows) {
    std::set<std::string> seen;
    unsigned long total = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_TRUE(seen.insert(rows[i].minute + rows[i].service).second)
            << rows[i].minute << " " << rows[i].service << " twice";
        if (i != 0) {
            EXPECT_LE(rows[i - 1].minute, rows[i].minute);
        }
        total += rows[i].service == "echo" ? rows[i].conversations : 0;
    }
    return total;
}

class HistoryFilesProgram : public testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0 || ::access(kFakeTime, R_OK) != 0) {
            GTEST_SKIP() << "needs root and libfaketime";
        }
        char pattern[] = "/tmp/tethrin-history-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_home = pattern;
        m_state = m_home + "/.local/state/tethrin";
        fs::create_directories(m_state);
        // The fake clock stays in this hour for a minute of the test's: the hour's minutes file
        // is the one written all through.
        m_path = m_state + "/history-minutes-20270101T12Z.csv";
        m_clock = m_home + "/clock";
        WriteWholeFile(m_clock, "@2027-01-01 12:00:00 x60\n");
        WriteWholeFile(m_home + "/tethrin.INI",
                       "[Properties]\nDefault Host=127.0.0.1\nInterval=1\nAutomatic=1\n"
                       "[Advanced]\nEcho=1\nDiscard=1\nFTP=1\nTelnet=1\nSMTP=1\nDaytime=1\n");
        m_echo = std::make_unique<LoopbackServer>(EchoPayload,
                                                  LoopbackServer::Options{EchoPort(), true});
    }
    void TearDown() override {
        m_program.reset();
        m_echo.reset();
        if (!m_home.empty()) {
            ::umount2(m_state.c_str(), MNT_DETACH);
            fs::remove_all(m_home);
        }
    }

    void Start() {
        const char* asan = std::getenv("ASAN_OPTIONS");
        m_program = std::make_unique<ProgramProcess>(
            TETHRIN_PROGRAM, m_home,
            ProgramOptions{.environment = {
                               std::string("LD_PRELOAD=") + kFakeTime,
                               "FAKETIME_TIMESTAMP_FILE=" + m_clock,
                               "FAKETIME_NO_CACHE=1",
                               "FAKETIME_DONT_FAKE_MONOTONIC=1",
                               // The preloaded library comes before an AddressSanitizer's.
                               std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                                   ":verify_asan_link_order=0",
                           }});
    }

    // Until the minutes' files hold `count` rows; each pass, a second, ends a fake minute of six.
    bool WaitForRows(std::size_t count) const {
        for (const auto end = std::chrono::steady_clock::now() + kEventLimit;
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(20ms)) {
            const std::string text = MinuteFilesText(m_state);
            if (!text.empty() && text.back() == '\n' &&
                static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) > count) {
                return true;
            }
        }
        return false;
    }
    // Until `passes` more conversations are done: as many passes, so as many minutes ended.
    void WaitForPasses(std::size_t passes) const {
        m_echo->Finished(m_echo->Finished(0).size() + passes, kEventLimit);
    }
    std::size_t Said(std::string_view text) const {
        const std::string err = m_program->StandardError();
        std::size_t count = 0;
        for (std::size_t at = err.find(text); at != std::string::npos;
             at = err.find(text, at + 1)) {
            ++count;
        }
        return count;
    }
    // Ends the program and says whether the echo conversations in the file are those the echo
    // server saw: all but one still under way at the signal, perhaps.
    void ExpectEveryConversationOnce() {
        const std::size_t before = m_echo->Finished(0).size();
        m_program->Signal(SIGTERM);
        EXPECT_TRUE(m_program->WaitForExit(kEventLimit).has_value());
        const std::size_t after = m_echo->Finished(0).size();
        const unsigned long inFile = CheckedEchoTotal(RowsOf(MinuteFilesText(m_state)));
        EXPECT_GE(inFile + 1, before);
        EXPECT_LE(inFile, after);
    }

    std::string m_home, m_state, m_path, m_clock;
    std::unique_ptr<LoopbackServer> m_echo;
    std::unique_ptr<ProgramProcess> m_program;
};

TEST_F(HistoryFilesProgram, ALinkPlantedAfterStartIsFollowedOnlyWhenOursOrRootsAndToAHistory) {
    Start();
    ASSERT_TRUE(WaitForRows(12)) << m_program->StandardError();

    // Another user's link, to a history of that user's.
    const std::string theirs = m_home + "/theirs.csv";
    const std::string theirText = std::string(kHeader) + "2026-12-31T08:00:00Z,echo,1,0,,,,0\n";
    WriteWholeFile(theirs, theirText);
    fs::remove(m_path);
    fs::create_symlink(theirs, m_path);
    ASSERT_EQ(::lchown(m_path.c_str(), 4321, 4321), 0);
    ASSERT_TRUE(m_program->WaitForStandardError("cannot write the history", kEventLimit));
    WaitForPasses(3);
    EXPECT_EQ(ReadWholeFile(theirs), theirText);
    EXPECT_EQ(Said("cannot write the history"), 1u) << "said once, not at every minute";

    // Root's link, to a file that is no history: the link is put aside, the file left alone.
    const std::string notes = m_home + "/notes.txt";
    WriteWholeFile(notes, "not a history\n");
    fs::remove(m_path);
    fs::create_symlink(notes, m_path);
    ASSERT_TRUE(m_program->WaitForStandardError("is written to", kEventLimit))
        << m_program->StandardError();
    EXPECT_EQ(Said("is not a history this program can read"), 1u);
    EXPECT_EQ(ReadWholeFile(notes), "not a history\n");
    EXPECT_FALSE(fs::is_symlink(m_path));
    // Every conversation in the new file, those of before the link too.
    ExpectEveryConversationOnce();
}

TEST_F(HistoryFilesProgram, AFullDiskLosesNoRowAndCutsNoneShort) {
    ASSERT_TRUE(EnterOwnMountNamespace()) << std::strerror(errno);
    ASSERT_EQ(::mount("tmpfs", m_state.c_str(), "tmpfs", 0, "size=64k"), 0) << std::strerror(errno);
    Start();
    ASSERT_TRUE(WaitForRows(12)) << m_program->StandardError();
    {
        FILE* filler = std::fopen((m_state + "/filler").c_str(), "w");
        ASSERT_NE(filler, nullptr);
        const std::string page(4096, 'x');
        while (std::fwrite(page.data(), 1, page.size(), filler) == page.size() &&
               std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }
    ASSERT_TRUE(m_program->WaitForStandardError("cannot write the history", kEventLimit));
    WaitForPasses(3);
    EXPECT_EQ(Said("cannot write the history"), 1u);
    CheckedEchoTotal(RowsOf(MinuteFilesText(m_state)));

    fs::remove(m_state + "/filler");
    ASSERT_TRUE(m_program->WaitForStandardError("is written to", kEventLimit));
    ExpectEveryConversationOnce();
    EXPECT_FALSE(fs::exists(m_state + "/history-skipped.txt"));
}

TEST_F(HistoryFilesProgram, TheClockSetBackWritesNoMinuteTwice) {
    Start();
    ASSERT_TRUE(WaitForRows(24)) << m_program->StandardError();
    const std::size_t before = RowsOf(MinuteFilesText(m_state)).size();
    WriteWholeFile(m_clock, "@2027-01-01 11:57:00 x60\n");
    // Three minutes back, then on past where it was.
    ASSERT_TRUE(WaitForRows(before + 18)) << m_program->StandardError();
    ExpectEveryConversationOnce();
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::string why;
    if (!EnterPrivateNetwork(&why)) {
        std::printf("SKIPPED: the history files' test %s\n", why.c_str());
        return 77;
    }
    return RUN_ALL_TESTS();
}
