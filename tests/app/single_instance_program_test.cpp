// SPDX-License-Identifier: GPL-3.0-or-later
// One copy of the real program per session, seen from an echo server on 127.0.0.1:7 in a network
// namespace of the test's own. Each copy probes once as it starts and then not for an hour, so
// the server's count of conversations is the count of copies that ran.
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "tests/support/loopback_server.h"
#include "tests/support/program_harness.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kProfile =
    "[Properties]\nDefault Host=127.0.0.1\nInterval=3600\nAutomatic=1\n[Advanced]\nEcho=1\n";

class OneCopy : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tethrin-once-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_home = pattern;
        std::filesystem::create_directory(m_home + "/runtime");
        std::filesystem::permissions(m_home + "/runtime", std::filesystem::perms::owner_all);
        WriteWholeFile(m_home + "/tethrin.INI", kProfile);
        const servent* echo = getservbyname("echo", "tcp");
        ASSERT_NE(echo, nullptr);
        m_echo = std::make_unique<LoopbackServer>(
            EchoPayload,
            LoopbackServer::Options{ntohs(static_cast<std::uint16_t>(echo->s_port)), true});
    }
    void TearDown() override {
        m_copies.clear();
        m_echo.reset();
        std::filesystem::remove_all(m_home);
    }

    // Every copy shares the one runtime folder, as the starts of one session do.
    ProgramProcess& Start() {
        const std::string prefix = "copy" + std::to_string(m_copies.size()) + "-";
        m_copies.push_back(std::make_unique<ProgramProcess>(
            TETHRIN_PROGRAM, m_home,
            ProgramOptions{{}, {"XDG_RUNTIME_DIR=" + m_home + "/runtime"}, prefix}));
        return *m_copies.back();
    }

    // Waits until the server has had `count` conversations, then a while longer to show that no
    // more come.
    void ExpectConversations(std::size_t count) {
        EXPECT_EQ(m_echo->Finished(count, 10s).size(), count);
        std::this_thread::sleep_for(1s);
        EXPECT_EQ(m_echo->Accepted(), count);
    }

    static void ExpectEndedWith(ProgramProcess& copy, int code, std::chrono::milliseconds limit) {
        const std::optional<int> status = copy.WaitForExit(limit);
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == code)
            << "wait status " << *status << "\n"
            << copy.StandardError();
    }

    static void Stop(ProgramProcess& copy) {
        copy.Signal(SIGTERM);
        ExpectEndedWith(copy, 0, 5s);
    }

    std::string m_home;
    std::unique_ptr<LoopbackServer> m_echo;
    std::vector<std::unique_ptr<ProgramProcess>> m_copies;
};

TEST_F(OneCopy, ASecondStartReachesTheFirstAndEndsWithZeroWithoutProbing) {
    ProgramProcess& first = Start();
    ExpectConversations(1);
    ProgramProcess& second = Start();
    ExpectEndedWith(second, 0, 8s);
    EXPECT_NE(second.StandardError().find(
                  "tethrin: already running in this desktop session; showing its status window\n"),
              std::string::npos)
        << second.StandardError();
    ExpectConversations(1);
    EXPECT_FALSE(first.WaitForExit(0ms).has_value()) << "the first must go on";
    Stop(first);
    EXPECT_FALSE(std::filesystem::exists(m_home + "/runtime/tethrin.socket"));
}

TEST_F(OneCopy, AStartAfterTheFirstWasKilledRunsNormally) {
    ProgramProcess& first = Start();
    ExpectConversations(1);
    first.Signal(SIGKILL);
    ASSERT_TRUE(first.WaitForExit(5s).has_value());
    // Its socket file is left behind with nobody listening.
    EXPECT_TRUE(std::filesystem::exists(m_home + "/runtime/tethrin.socket"));

    ProgramProcess& next = Start();
    ExpectConversations(2);
    EXPECT_FALSE(next.WaitForExit(0ms).has_value()) << next.StandardError();
    Stop(next);
}

TEST_F(OneCopy, OfTwoStartsAtTheSameInstantExactlyOneRuns) {
    for (int round = 0; round < 3; ++round) {
        m_copies.clear();
        const std::size_t before = m_echo->Accepted();
        ProgramProcess& a = Start();
        ProgramProcess& b = Start();
        // The one that did not get the lock ends with 0 once the other has answered it.
        std::optional<int> aEnded;
        std::optional<int> bEnded;
        for (int i = 0; i < 160 && !aEnded && !bEnded; ++i) {
            aEnded = a.WaitForExit(25ms);
            bEnded = b.WaitForExit(25ms);
        }
        ASSERT_NE(aEnded.has_value(), bEnded.has_value()) << "round " << round;
        ProgramProcess& ended = aEnded ? a : b;
        ProgramProcess& running = aEnded ? b : a;
        ExpectEndedWith(ended, 0, 0ms);
        ExpectConversations(before + 1);
        EXPECT_FALSE(running.WaitForExit(0ms).has_value()) << running.StandardError();
        Stop(running);
    }
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::string why;
    if (!EnterPrivateNetwork(&why)) {
        std::printf("SKIPPED: the one-copy test %s\n", why.c_str());
        return 77;
    }
    return RUN_ALL_TESTS();
}
