// Exit with workers that no forced end can reach: the program still ends in time with status 0,
// and a worker let go afterwards touches nothing that has been freed (the ASan build shows it).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "tests/support/loopback_server.h"
#include "tests/support/program_harness.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct StuckCase {
    const char* name;
    const char* holdAfter;  // the socket call after which a worker is held
    const char* release;    // when it is let go
    const char* selection;  // the profile's [Advanced] lines
};

void PrintTo(const StuckCase& c, std::ostream* out) {
    *out << c.name;
}

class StuckWorker : public testing::TestWithParam<StuckCase> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tethrin-stuck-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_configHome = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_configHome); }

    std::string m_configHome;
};

TEST_P(StuckWorker, ExitEndsTheProgramWithinItsBoundAndStatusZero) {
    const StuckCase& c = GetParam();
    RefusingPort refusing;
    const std::string port = std::to_string(refusing.Port());
    std::string services;
    for (const char* name : {"echo", "discard", "ftp", "telnet", "smtp", "daytime"}) {
        services += std::string(name) + " " + port + "/tcp\n";
    }
    const std::string servicesPath = m_configHome + "/services";
    WriteWholeFile(servicesPath, services);
    WriteWholeFile(m_configHome + "/stuck_worker_program.INI",
                   std::string("[Properties]\nDefault Host=127.0.0.1\nInterval=3600\n"
                               "Automatic=1\n[Advanced]\n") +
                       c.selection);

    ProgramProcess program(STUCK_WORKER_PROGRAM, m_configHome,
                           ProgramOptions{{servicesPath, c.holdAfter, c.release}, {}, ""});
    ASSERT_TRUE(program.WaitForStandardError("held\n", 10s)) << program.StandardError();
    const auto sent = Clock::now();
    program.Signal(SIGTERM);
    const std::optional<int> status = program.WaitForExit(10s);
    const auto took = Clock::now() - sent;

    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "wait status " << *status << "\n"
        << program.StandardError();
    EXPECT_GE(took, 2900ms);  // the exit waited for the workers first
    EXPECT_LE(took, 3500ms);
    // A sanitizer's report on the worker's thread can lose the race with the end of the process.
    const std::string said = program.StandardError();
    EXPECT_EQ(said.find("Sanitizer"), std::string::npos) << said;
    EXPECT_EQ(said.find("runtime error"), std::string::npos) << said;
}

const StuckCase kStuckCases[] = {
    // Let go as the program ends, it writes its busy flag in the window that owned it.
    {"LetGoIntoTheWindowsBusyFlag", "closesocket", "exit-instance", "Echo=1\n"},
    // Let go once the application object is gone, it reads the host through it.
    {"LetGoIntoTheApplicationObject", "getservbyname", "after-application", "Echo=1\n"},
    // One held for good, the five others blocked behind the lock it holds.
    {"SixBehindOneLock", "getservbyname", "never",
     "Echo=1\nDiscard=1\nFTP=1\nTelnet=1\nSMTP=1\nTime Server=1\n"},
};

INSTANTIATE_TEST_SUITE_P(Exit, StuckWorker, testing::ValuesIn(kStuckCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
