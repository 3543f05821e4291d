// SPDX-License-Identifier: GPL-3.0-or-later
// The real program as a user runs it, in a network namespace of the test's own where servers
// listen on the services' real ports of 127.0.0.1. Judged from the servers' side.
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "tests/support/loopback_server.h"
#include "tests/support/odd_servers.h"
#include "tests/support/per_service.h"
#include "tests/support/program_harness.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kServices =
    PerService<const char*>({"echo", "discard", "ftp", "telnet", "smtp", "daytime"});

std::uint16_t PortOf(const char* service) {
    const servent* entry = getservbyname(service, "tcp");
    if (entry == nullptr) {
        ADD_FAILURE() << "no " << service << " in the service database";
        return 0;
    }
    return ntohs(static_cast<std::uint16_t>(entry->s_port));
}

// Servers that answer as the services do.
void Greet(ServerSide& side) {
    side.Send("220 ready\r\n");
}
void Daytime(ServerSide& side) {
    side.Send("Fri Dec 18 12:00:00 2026\r\n");
    side.CloseSending();
}
void Quiet(ServerSide&) {}

class Program : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tethrin-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_configHome = pattern;
        Measured();
    }
    void TearDown() override {
        m_program.reset();
        m_servers.clear();
        std::filesystem::remove_all(m_configHome);
    }

    void Serve(const char* service, LoopbackServer::Script script) {
        m_servers[service] = std::make_unique<LoopbackServer>(
            std::move(script), LoopbackServer::Options{PortOf(service), true});
    }
    LoopbackServer& Server(const char* service) { return *m_servers.at(service); }

    void Start(const std::string& profile) {
        m_profile = profile;
        WriteWholeFile(ProfilePath(), profile);
        m_program = std::make_unique<ProgramProcess>(TETHRIN_PROGRAM, m_configHome);
    }
    std::string ProfilePath() const { return m_configHome + "/tethrin.INI"; }

    // Sends SIGTERM and returns how long the program took to end, after checking it ended well,
    // within `allowance` beyond twice what its end with idle workers takes on this machine now,
    // and left its settings as they were.
    Clock::duration Terminate(std::chrono::milliseconds allowance) {
        const auto bound = allowance + 2 * IdleEnd();
        const auto sent = Clock::now();
        m_program->Signal(SIGTERM);
        const std::optional<int> status =
            m_program->WaitForExit(std::chrono::ceil<std::chrono::milliseconds>(bound) + 10s);
        const auto took = Clock::now() - sent;
        EXPECT_TRUE(status.has_value()) << "still running";
        if (status) {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
                << "wait status " << *status << "\n"
                << m_program->StandardError();
        }
        EXPECT_LE(took, bound) << "its end with idle workers took " << Seconds(IdleEnd()) << " s";
        EXPECT_EQ(ReadWholeFile(ProfilePath()), m_profile);
        return took;
    }

    // The moment the program armed its timers: right after them it says, as its last line, that
    // the offscreen platform has no notification area. Taken from the file's time, not from when
    // the test came to see the line.
    static Clock::time_point TimersArmed(const ProgramProcess& program) {
        EXPECT_TRUE(program.WaitForStandardError("no notification area", kEventLimit))
            << program.StandardError();
        return LastWritten(program.StandardErrorPath());
    }

    // What the bounds scale with, measured once in this run before any test's servers, in a
    // folder of its own: the same program with one service at a long interval, from its timers
    // to its pass at once, and its end once that worker is idle again.
    struct Reference {
        Clock::duration firstPass{};
        Clock::duration idleEnd{};
    };
    static const Reference& Measured() {
        static const Reference reference = [] {
            Reference measured;
            char pattern[] = "/tmp/tethrin-e2e-reference-XXXXXX";
            if (mkdtemp(pattern) == nullptr) {
                ADD_FAILURE() << "no folder for the reference";
                return measured;
            }
            const std::string folder = pattern;
            LoopbackServer daytime(Daytime, LoopbackServer::Options{PortOf("daytime"), true});
            WriteWholeFile(folder + "/tethrin.INI",
                           "[Properties]\nDefault Host=127.0.0.1\nInterval=3600\nAutomatic=1\n"
                           "[Advanced]\nEcho=0\nTime Server=1\n");
            {
                ProgramProcess program(TETHRIN_PROGRAM, folder);
                const std::vector<ServerRecord> passes = daytime.Finished(1, kEventLimit);
                EXPECT_EQ(passes.size(), 1u) << "no reference pass";
                const auto armed = TimersArmed(program);
                if (!passes.empty()) {
                    measured.firstPass = passes[0].accepted - armed;
                }
                const auto sent = Clock::now();
                program.Signal(SIGTERM);
                EXPECT_TRUE(program.WaitForExit(kEventLimit).has_value()) << "no reference end";
                measured.idleEnd = Clock::now() - sent;
            }
            std::filesystem::remove_all(folder);
            return measured;
        }();
        return reference;
    }
    static Clock::duration IdleEnd() { return Measured().idleEnd; }
    static double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

    // Every conversation a server had: exactly the payload, then an orderly end.
    void ExpectPayloadOnly(const char* service, std::size_t atLeast, bool orderly = true) {
        const std::vector<ServerRecord> records = Server(service).Finished(atLeast, kEventLimit);
        ASSERT_GE(records.size(), atLeast) << service;
        for (const ServerRecord& record : records) {
            EXPECT_EQ(record.received, kProbePayload) << service;
            if (orderly) {
                EXPECT_EQ(record.ending, ClientEnding::Closed) << service;
            }
        }
    }

    std::string m_configHome;
    std::string m_profile;
    std::map<std::string, std::unique_ptr<LoopbackServer>> m_servers;
    std::unique_ptr<ProgramProcess> m_program;
};

TEST_F(Program, ProbesTheSelectedServicesAtOnceAndThenOncePerInterval) {
    Serve("echo", EchoPayload);
    Serve("discard", Quiet);
    Serve("ftp", Greet);
    Serve("telnet", Quiet);
    Serve("smtp", Greet);
    Serve("daytime", Daytime);
    // Telnet has no key; SMTP's 2 does not select it.
    constexpr std::chrono::milliseconds kInterval = 2s;
    Start(
        "[Properties]\r\nDefault Host=127.0.0.1\r\nInterval=2\r\nAutomatic=1\r\n"
        "[Advanced]\r\nEcho=1\r\nDiscard=0\r\nFTP=1\r\nSMTP=2\r\nTime Server=1\r\n");
    const auto armed = TimersArmed(*m_program);
    for (const char* service : {"echo", "ftp", "daytime"}) {
        ASSERT_GE(Server(service).Finished(4, kEventLimit).size(), 4u) << service;
    }
    Terminate(1s);

    for (const char* service : {"echo", "ftp", "daytime"}) {
        const std::vector<ServerRecord> passes = Server(service).Finished(4, 0ms);
        ASSERT_GE(passes.size(), 4u) << service;
        // At once: as soon as the program's pass at once came in the reference, not one interval
        // later.
        EXPECT_LT(passes[0].accepted - armed, 2 * Measured().firstPass + kInterval / 4)
            << service << ": the reference's pass came " << Seconds(Measured().firstPass)
            << " s after its timers";
        // Once per interval: no pass of its own between two ticks, and none missed, while a
        // tick that comes late on a loaded machine may shorten the next gap or lengthen its own.
        for (std::size_t i = 1; i < passes.size(); ++i) {
            const auto gap = passes[i].accepted - passes[i - 1].accepted;
            EXPECT_GT(gap, kInterval / 2) << service;
            EXPECT_LT(gap, kInterval * 3 / 2) << service;
        }
        // The interval timer's ticks keep its period: one late tick moves only its own pass.
        const auto meanTick = (passes[3].accepted - passes[1].accepted) / 2;
        EXPECT_GT(meanTick, kInterval - 300ms) << service;
        EXPECT_LT(meanTick, kInterval + 300ms) << service;
        // FTP leaves the rest of its greeting unread, so its close resets the connection.
        ExpectPayloadOnly(service, 3, std::string_view(service) != "ftp");
    }
    for (const char* service : {"discard", "telnet", "smtp"}) {
        EXPECT_EQ(Server(service).Accepted(), 0u) << service;
    }
}

TEST_F(Program, KeepsGoingThroughOddServers) {
    Serve("echo", EchoInUpperCase);
    Serve("discard", ResetAfterReading);
    Serve("ftp", BusyGreeting);
    Serve("telnet", NegotiateOptions);
    Serve("smtp", MultiLineGreeting);
    Serve("daytime", LongDaytime);
    Start(
        "[Properties]\nDefault Host=127.0.0.1\nInterval=1\nAutomatic=1\n"
        "[Advanced]\nEcho=1\nDiscard=1\nFTP=1\nTelnet=1\nSMTP=1\nTime Server=1\n");
    for (const char* service : kServices) {
        ASSERT_GE(Server(service).Finished(3, kEventLimit).size(), 3u) << service;
    }
    Terminate(1s);

    // What the probes leave unread makes their close a reset: only the payload is judged here;
    // what the program concluded of each server, the status window test judges.
    for (const char* service : kServices) {
        ExpectPayloadOnly(service, 3, false);
    }
}

TEST_F(Program, ASilentServerHoldsOnlyItsOwnProbeAndExitEndsItByForce) {
    Serve("echo", Quiet);  // accepts, reads, never answers
    Serve("discard", Quiet);
    Start(
        "[Properties]\nDefault Host=127.0.0.1\nInterval=1\nAutomatic=1\n"
        "[Advanced]\nEcho=1\nDiscard=1\n");
    // Two intervals after the first pass, as the discard server counts them.
    ASSERT_GE(Server("discard").Finished(3, kEventLimit).size(), 3u);
    EXPECT_EQ(Server("echo").Accepted(), 1u);
    const auto took = Terminate(3500ms);
    EXPECT_GE(took, 2900ms);  // the exit waited for the straggler before ending it
    ExpectPayloadOnly("echo", 1, false);
    ExpectPayloadOnly("discard", 3);
}

// From the program's first line on, at every stage of its start-up (the event loop's set-up,
// the window, the workers, the first probes), a SIGTERM ends it cleanly.
TEST_F(Program, ASignalAtAnyMomentOfStartUpEndsItWithStatusZero) {
    Serve("echo", EchoPayload);
    Serve("daytime", Daytime);
    const std::chrono::milliseconds kAfterFirstLine[] = {0ms,  1ms,  2ms,  3ms,  5ms,  8ms,
                                                         12ms, 16ms, 20ms, 30ms, 50ms, 100ms};
    for (const auto delay : kAfterFirstLine) {
        SCOPED_TRACE(testing::Message() << delay.count() << " ms after the first line");
        Start(
            "[Properties]\nDefault Host=127.0.0.1\nInterval=0\nAutomatic=1\n"
            "[Advanced]\nEcho=1\nDiscard=1\nFTP=1\nTelnet=1\nSMTP=1\nTime Server=1\n");
        ASSERT_TRUE(m_program->WaitForStandardError("no display found", kEventLimit));
        std::this_thread::sleep_for(delay);
        Terminate(1s);
    }
}

TEST_F(Program, ComesUpWithNothingToDoAndEndsAtOnce) {
    Start("[Properties]\nAutomatic=0\n");
    std::this_thread::sleep_for(500ms);
    Terminate(1s);
    EXPECT_NE(m_program->StandardError().find("offscreen"), std::string::npos)
        << m_program->StandardError();
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::string why;
    if (!EnterPrivateNetwork(&why)) {
        std::printf("SKIPPED: the end-to-end test %s\n", why.c_str());
        return 77;
    }
    return RUN_ALL_TESTS();
}
