// SPDX-License-Identifier: GPL-3.0-or-later
// The service database is read once and again only after the kernel tells of a change of its
// file; every lookup meanwhile, on any thread, is a read of the table. Where no notice can be
// had, a lookup looks at the file and reads it again only when it has changed.
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#include "system/file_watch_testing.h"
#include "system/net_lookup.h"
#include "system/net_lookup_testing.h"
#include "tests/support/file_text.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kNoticeLimit = 30s;

// The port of the echo service, in host order; 0 when there is none, -1 when the database cannot
// be read.
int EchoPort(bool onAWorker = false) {
    int port = 0;
    const auto look = [&port] {
        LookupFailure failure;
        const servent* entry = LookupService("echo", "tcp", &failure);
        port = entry != nullptr                   ? ntohs(static_cast<std::uint16_t>(entry->s_port))
               : failure.hostError == NO_RECOVERY ? -1
                                                  : 0;
    };
    if (onAWorker) {
        std::thread(look).join();
    } else {
        look();
    }
    return port;
}

struct Change {
    const char* name;
    const char* command;  // of the folder ($F) and the file ($P), run by another process
    int port;             // what a lookup finds afterwards
    friend void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }
};

class ServiceDatabase : public testing::TestWithParam<Change> {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tethrin-services-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_path = m_folder + "/services";
        WriteWholeFile(m_path, "# the test's\necho 40007/tcp\n");
        // An hour old, so that the first read is trusted.
        const timespec old{::time(nullptr) - 3600, 0};
        const timespec times[2] = {old, old};
        ASSERT_EQ(::utimensat(AT_FDCWD, m_path.c_str(), times, 0), 0);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    void Run(const Change& change) const {
        const std::string command =
            "F='" + m_folder + "'; P='" + m_path + "'; " + std::string(change.command);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    std::string m_folder;
    std::string m_path;
};

TEST_P(ServiceDatabase, IsReadOnceAndAgainAfterTheNoticeOfAChange) {
    const ScopedServicesFile services(m_path);
    const std::uint64_t reads = ServiceDatabaseReads();
    EXPECT_EQ(EchoPort(), 40007);
    EXPECT_EQ(EchoPort(true), 40007);
    EXPECT_EQ(EchoPort(), 40007);
    EXPECT_EQ(ServiceDatabaseReads(), reads + 1);

    const std::uint64_t notices = FileNoticesTaken(m_path);
    Run(GetParam());
    ASSERT_TRUE(WaitForFileNotice(m_path, notices, kNoticeLimit));
    EXPECT_EQ(EchoPort(true), GetParam().port);
    EXPECT_EQ(EchoPort(), GetParam().port);
}

TEST_P(ServiceDatabase, WithoutNoticesIsReadAgainWhenTheFileHasChanged) {
    const ScopedFileWatchUnavailable unwatched;
    const ScopedServicesFile services(m_path);
    const std::uint64_t reads = ServiceDatabaseReads();
    EXPECT_EQ(EchoPort(), 40007);
    EXPECT_EQ(EchoPort(true), 40007);
    EXPECT_EQ(ServiceDatabaseReads(), reads + 1);
    Run(GetParam());
    EXPECT_EQ(EchoPort(true), GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ServiceDatabase,
    testing::Values(Change{"ReplacedByRename",
                           "printf 'echo 40017/tcp\\n' > \"$F/new\" && mv \"$F/new\" \"$P\"",
                           40017},
                    Change{"WrittenInPlace", "printf 'echo 40027/tcp\\n' > \"$P\"", 40027},
                    Change{"EchoRemoved", "printf 'smtp 40025/tcp\\n' > \"$P\"", 0},
                    Change{"Deleted", "rm \"$P\"", -1}),
    [](const testing::TestParamInfo<Change>& param) { return std::string(param.param.name); });

}  // namespace
