// SPDX-License-Identifier: GPL-3.0-or-later
// One copy of the real program per session, seen from an echo server on 127.0.0.1:7 in a network
// namespace of the test's own. Each copy probes once as it starts and then not for an hour, so
// the server's count of conversations is the count of copies that ran. tethrin --status, --start
// and --stop reach the copy there with no session bus at all.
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
    ProgramProcess& Start(std::vector<std::string> arguments = {}) {
        const std::string prefix = "copy" + std::to_string(m_copies.size()) + "-";
        m_copies.push_back(std::make_unique<ProgramProcess>(
            TETHRIN_PROGRAM, m_home,
            ProgramOptions{
                std::move(arguments), {"XDG_RUNTIME_DIR=" + m_home + "/runtime"}, prefix}));
        return *m_copies.back();
    }

    struct Ended {
        int status = -1;
        std::string out;
        std::string err;
    };
    // A command line's run to its end.
    Ended Run(const std::string& option) {
        ProgramProcess& run = Start({option});
        const std::optional<int> status = run.WaitForExit(kEventLimit);
        EXPECT_TRUE(status.has_value() && WIFEXITED(*status)) << option << " did not end";
        return {status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, run.StandardOutput(),
                run.StandardError()};
    }

    // The copy once it holds the lock and listens: a command line started before that finds no
    // copy, as it should.
    ProgramProcess& StartCopy() {
        ProgramProcess& copy = Start();
        const auto deadline = std::chrono::steady_clock::now() + kEventLimit;
        while (!std::filesystem::exists(m_home + "/runtime/tethrin.socket") &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        return copy;
    }

    // --status once the copy has a result of each of `services` services.
    Ended StatusOnceAll(int services) {
        const std::string told = " of " + std::to_string(services) + " services";
        Ended status;
        const auto deadline = std::chrono::steady_clock::now() + kEventLimit;
        do {
            status = Run("--status");
        } while (status.out.find(told) == std::string::npos &&
                 std::chrono::steady_clock::now() < deadline);
        return status;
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

TEST_F(OneCopy, StatusReportsTheCopysLastResultsWithTheirStatusAndMakesNoConversation) {
    struct Case {
        const char* advanced;
        bool automatic;
        int services;  // with a result
        int status;
        const char* first;
    };
    // Discard has no server here: refused.
    const Case cases[] = {
        {"Echo=1\n", true, 1, 0, "TETHRIN OK - 1 of 1 services connected to 127.0.0.1 | echo="},
        {"Echo=1\nDiscard=1\n", true, 2, 1,
         "TETHRIN WARNING - 1 of 2 services connected to 127.0.0.1 | echo="},
        {"Echo=0\nDiscard=1\n", true, 1, 2,
         "TETHRIN CRITICAL - 0 of 1 services connected to 127.0.0.1 | discard=U\n"},
        {"Echo=1\n", false, 0, 3, "TETHRIN UNKNOWN - no results yet\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.advanced);
        m_copies.clear();
        WriteWholeFile(m_home + "/tethrin.INI",
                       std::string("[Properties]\nDefault Host=127.0.0.1\nInterval=3600\n") +
                           "Automatic=" + (c.automatic ? "1" : "0") + "\n[Advanced]\n" +
                           c.advanced);
        const std::size_t before = m_echo->Accepted();
        ProgramProcess& copy = StartCopy();
        const Ended status = c.services > 0 ? StatusOnceAll(c.services) : Run("--status");
        EXPECT_EQ(status.status, c.status) << status.out << status.err;
        EXPECT_TRUE(status.out.starts_with(c.first)) << status.out;
        EXPECT_NE(status.out.find(c.automatic ? "The running copy keeps the link alive.\n"
                                              : "The running copy is stopped.\n"),
                  std::string::npos)
            << status.out;
        // Asked again: the same, from the same results.
        EXPECT_EQ(Run("--status").out, status.out);
        EXPECT_EQ(m_echo->Accepted(), before + (c.automatic && c.advanced[5] == '1' ? 1 : 0));
        Stop(copy);
    }
}

TEST_F(OneCopy, WithNoCopyStatusIsUnknownAndStartAndStopFail) {
    const Ended status = Run("--status");
    EXPECT_EQ(status.status, 3);
    EXPECT_EQ(status.out, "TETHRIN UNKNOWN - no copy runs in this desktop session\n");
    for (const char* option : {"--start", "--stop"}) {
        const Ended steered = Run(option);
        EXPECT_EQ(steered.status, 1) << option;
        EXPECT_EQ(steered.err, "tethrin: no copy runs in this desktop session\n") << option;
        EXPECT_EQ(steered.out, "") << option;
    }
    EXPECT_FALSE(std::filesystem::exists(m_home + "/runtime/tethrin.socket"))
        << "asking must not make a copy";
    EXPECT_EQ(m_echo->Accepted(), 0u);
}

// The copy is in Manual mode, so only --start makes it probe; there is no session bus.
TEST_F(OneCopy, StartAndStopActOnTheRunningCopyAsALeftPressDoes) {
    WriteWholeFile(m_home + "/tethrin.INI",
                   "[Properties]\nDefault Host=127.0.0.1\nInterval=3600\nAutomatic=0\n"
                   "[Advanced]\nEcho=1\n");
    ProgramProcess& copy = StartCopy();
    // Until the copy listens, --stop finds it starting and waits for it.
    const Ended stopped = Run("--stop");
    EXPECT_EQ(stopped.status, 0) << stopped.err;
    EXPECT_EQ(stopped.out, "Tethrin was already stopped.\n");
    EXPECT_EQ(m_echo->Accepted(), 0u);

    const Ended started = Run("--start");
    EXPECT_EQ(started.status, 0) << started.err;
    EXPECT_EQ(started.out, "Tethrin keeps the link alive now.\n");
    EXPECT_EQ(m_echo->Finished(1, kEventLimit).size(), 1u) << "a pass at once";
    const Ended again = Run("--start");
    EXPECT_EQ(again.out, "Tethrin was already keeping the link alive.\n");
    EXPECT_NE(Run("--status").out.find("The running copy keeps the link alive.\n"),
              std::string::npos);

    EXPECT_EQ(Run("--stop").out, "Tethrin no longer keeps the link alive.\n");
    EXPECT_NE(Run("--status").out.find("The running copy is stopped.\n"), std::string::npos);
    EXPECT_EQ(m_echo->Accepted(), 1u) << "a start while running is no new pass";
    Stop(copy);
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
