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
#include "tests/support/program_harness.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const char* const kServices[] = {"echo", "discard", "ftp", "telnet", "smtp", "daytime"};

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
        m_started = Clock::now();
        m_program = std::make_unique<ProgramProcess>(TETHRIN_PROGRAM, m_configHome);
    }
    std::string ProfilePath() const { return m_configHome + "/tethrin.INI"; }

    // Sends SIGTERM and returns how long the program took to end, after checking it ended well
    // and left its settings as they were.
    Clock::duration Terminate(std::chrono::milliseconds limit) {
        const auto sent = Clock::now();
        m_program->Signal(SIGTERM);
        const std::optional<int> status = m_program->WaitForExit(limit + 2s);
        const auto took = Clock::now() - sent;
        EXPECT_TRUE(status.has_value()) << "still running";
        if (status) {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
                << "wait status " << *status << "\n"
                << m_program->StandardError();
        }
        EXPECT_LE(took, limit);
        EXPECT_EQ(ReadWholeFile(ProfilePath()), m_profile);
        return took;
    }

    // Every conversation a server had: exactly the payload, then an orderly end.
    void ExpectPayloadOnly(const char* service, std::size_t atLeast, bool orderly = true) {
        const std::vector<ServerRecord> records = Server(service).Finished(atLeast, 2s);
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
    Clock::time_point m_started;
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
    Start(
        "[Properties]\r\nDefault Host=127.0.0.1\r\nInterval=2\r\nAutomatic=1\r\n"
        "[Advanced]\r\nEcho=1\r\nDiscard=0\r\nFTP=1\r\nSMTP=2\r\nTime Server=1\r\n");
    std::this_thread::sleep_for(4500ms);
    Terminate(1s);

    for (const char* service : {"echo", "ftp", "daytime"}) {
        const std::vector<ServerRecord> passes = Server(service).Finished(3, 1s);
        ASSERT_EQ(passes.size(), 3u) << service;
        EXPECT_LT(passes[0].accepted - m_started, 1s) << service;
        for (std::size_t i = 1; i < passes.size(); ++i) {
            const auto gap = passes[i].accepted - passes[i - 1].accepted;
            EXPECT_GT(gap, 1700ms) << service;
            EXPECT_LT(gap, 2300ms) << service;
        }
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
    std::this_thread::sleep_for(2500ms);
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
    std::this_thread::sleep_for(3200ms);
    EXPECT_EQ(Server("echo").Accepted(), 1u);
    EXPECT_GE(Server("discard").Accepted(), 3u);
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
        ASSERT_TRUE(m_program->WaitForStandardError("no display found", 10s));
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
