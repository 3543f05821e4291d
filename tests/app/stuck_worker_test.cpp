// SPDX-License-Identifier: GPL-3.0-or-later
// Exit with workers that no forced end can reach: the program still ends in time with status 0,
// and a worker let go afterwards touches nothing that has been freed (the ASan build shows it).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <optional>
#include <string>

#include "services/tag_services.h"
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
        std::string services;
        for (const TagServiceInfo& each : kTagServices) {
            services += std::string(each.portLookupName) + " " + std::to_string(m_refusing.Port()) +
                        "/tcp\n";
        }
        m_servicesPath = m_configHome + "/services";
        WriteWholeFile(m_servicesPath, services);
    }
    void TearDown() override { std::filesystem::remove_all(m_configHome); }

    struct Ending {
        std::optional<int> status;
        Clock::duration took{};
        std::string said;
    };
    // Starts the program with the selection, waits for the line, sends SIGTERM and times the end.
    Ending EndAfter(const char* line, const char* holdAfter, const char* release,
                    const char* selection) {
        WriteWholeFile(m_configHome + "/stuck_worker_program.INI",
                       std::string("[Properties]\nDefault Host=127.0.0.1\nInterval=3600\n"
                                   "Automatic=1\n[Advanced]\n") +
                           selection);
        ProgramProcess program(STUCK_WORKER_PROGRAM, m_configHome,
                               ProgramOptions{{m_servicesPath, holdAfter, release}, {}, {}});
        Ending ending;
        if (!program.WaitForStandardError(line, kEventLimit)) {
            ADD_FAILURE() << "no \"" << line << "\":\n" << program.StandardError();
            return ending;
        }
        const auto sent = Clock::now();
        program.Signal(SIGTERM);
        ending.status = program.WaitForExit(kEventLimit);
        ending.took = Clock::now() - sent;
        ending.said = program.StandardError();
        return ending;
    }

    RefusingPort m_refusing;
    std::string m_configHome;
    std::string m_servicesPath;
};

TEST_P(StuckWorker, ExitEndsTheProgramWithinItsBoundAndStatusZero) {
    const StuckCase& c = GetParam();
    // The same program's end with its workers idle, under this run's load: what the bound adds
    // to the design's 3.5 s, since no forced end is in it.
    const Ending idle = EndAfter("reached\n", "closesocket", "at-once", "Echo=1\n");
    ASSERT_TRUE(idle.status.has_value()) << "still running with idle workers";
    const Ending stuck = EndAfter("held\n", c.holdAfter, c.release, c.selection);

    ASSERT_TRUE(stuck.status.has_value()) << "still running";
    EXPECT_TRUE(WIFEXITED(*stuck.status) && WEXITSTATUS(*stuck.status) == 0)
        << "wait status " << *stuck.status << "\n"
        << stuck.said;
    EXPECT_GE(stuck.took, 2900ms);  // the exit waited for the workers first
    EXPECT_LE(stuck.took, 3500ms + 2 * idle.took)
        << "with idle workers it took " << std::chrono::duration<double>(idle.took).count() << " s";
    // A sanitizer's report on the worker's thread can lose the race with the end of the process.
    EXPECT_EQ(stuck.said.find("Sanitizer"), std::string::npos) << stuck.said;
    EXPECT_EQ(stuck.said.find("runtime error"), std::string::npos) << stuck.said;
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
