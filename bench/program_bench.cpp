// Whole-program figures of the real binary, each in a network namespace of its own where a local
// echo server listens on the service's real port:
//   start-up  time from start to the first probe (the event loop's first idle turn), peak memory,
//             and the time SIGTERM takes to end the program with idle workers;
//   idle      CPU time of the whole process over a window between two passes;
//   busy      echo conversations per second with an interval of 0, against a plain loop of the
//             same socket calls in this process, in alternating rounds.
// Needs root. Usage: program_bench [idle window in seconds, default 60]
#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/plain_conversation.h"
#include "bench/whole_program.h"
#include "tests/support/loopback_server.h"
#include "tests/support/program_harness.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

void StartUp(int runs) {
    std::vector<double> toFirstProbe, peakKb, toExit;
    for (int run = 0; run < runs; ++run) {
        FreshNetwork();
        LoopbackServer echo(EchoPayload, {EchoPort(), true});
        ConfigHome home(EchoOnlyProfile(3600));
        const auto started = Clock::now();
        ProgramProcess program(TETHRIN_PROGRAM, home.path);
        const std::vector<ServerRecord> first = echo.Finished(1, 5s);
        if (first.empty()) {
            std::fprintf(stderr, "program_bench: no first probe\n%s",
                         program.StandardError().c_str());
            std::exit(1);
        }
        toFirstProbe.push_back(Ms(first[0].accepted - started));
        std::this_thread::sleep_for(100ms);
        peakKb.push_back(static_cast<double>(PeakRssKb(program.Pid())));
        const auto signalled = Clock::now();
        program.Signal(SIGTERM);
        program.WaitForExit(5s);
        toExit.push_back(Ms(Clock::now() - signalled));
    }
    std::printf("start-up (median of %d runs)\n", runs);
    std::printf("  start to first probe      %8.1f ms\n", Median(toFirstProbe));
    std::printf("  peak resident memory      %8.0f KiB\n", Median(peakKb));
    std::printf("  SIGTERM to exit, idle     %8.1f ms\n", Median(toExit));
}

void Idle(int windowSeconds) {
    FreshNetwork();
    LoopbackServer echo(EchoPayload, {EchoPort(), true});
    ConfigHome home(EchoOnlyProfile(3600));
    ProgramProcess program(TETHRIN_PROGRAM, home.path);
    echo.Finished(1, 5s);
    std::this_thread::sleep_for(1s);
    const std::uint64_t before = program.CpuTimeNs();
    std::this_thread::sleep_for(std::chrono::seconds(windowSeconds));
    const std::uint64_t used = program.CpuTimeNs() - before;
    program.Signal(SIGTERM);
    program.WaitForExit(5s);
    std::printf("idle, interval 3600 s, after the first pass\n");
    std::printf("  CPU time over %d s         %8.3f ms (target under 10 ms)\n", windowSeconds,
                static_cast<double>(used) / 1e6);
}

void Busy(int rounds, std::chrono::seconds span) {
    std::vector<double> programRate, plainRate;
    for (int round = 0; round < rounds; ++round) {
        FreshNetwork();
        LoopbackServer echo(EchoPayload, {EchoPort(), false});
        {
            ConfigHome home(EchoOnlyProfile(0));
            ProgramProcess program(TETHRIN_PROGRAM, home.path);
            echo.Finished(1, 5s);
            const std::size_t start = echo.Finished(0).size();
            std::this_thread::sleep_for(span);
            const std::size_t done = echo.Finished(0).size() - start;
            program.Signal(SIGTERM);
            program.WaitForExit(5s);
            programRate.push_back(static_cast<double>(done) / static_cast<double>(span.count()));
        }
        long done = 0;
        const auto until = Clock::now() + span;
        while (Clock::now() < until && PlainConversation(ConversationOf(Echo), EchoPort())) {
            ++done;
        }
        plainRate.push_back(static_cast<double>(done) / static_cast<double>(span.count()));
    }
    const double program = Median(programRate), plain = Median(plainRate);
    std::printf("busy, interval 0, echo only (median of %d rounds of %lld s)\n", rounds,
                static_cast<long long>(span.count()));
    std::printf("  program                   %8.0f conversations/s\n", program);
    std::printf("  plain loop                %8.0f conversations/s\n", plain);
    std::printf("  ratio                     %8.2f (target at least 0.70)\n", program / plain);
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    const int idleWindow = argc > 1 ? std::atoi(argv[1]) : 60;
    StartUp(9);
    Busy(5, 2s);
    Idle(idleWindow);
    return 0;
}
