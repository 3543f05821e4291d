// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-program figures of the real binary, each in a network namespace of its own where a local
// echo server listens on the service's real port:
//   start-up  time from start to the first probe (the event loop's first idle turn), peak memory,
//             and the time SIGTERM takes to end the program with idle workers;
//   idle      CPU time of the whole process over a window between two passes;
//   busy      with an interval of 0, echo only, against a plain loop of the same socket calls in
//             this process, in alternating rounds: conversations a second, CPU per conversation
//             (the whole process against the loop's thread), the main thread's share of a core,
//             and a conversation's wall time as the server sees it (accept to the client's end);
//             the loop also at the program's pace, and with the design's hand-offs around it
//             (bench/handed_off_passes.h);
//   trays     the busy figures with the icon shown on Xvfb and trayer and on a StatusNotifierItem
//             host, against the plain loop at the program's pace;
//   six       CPU per pass at an interval of 2 s with all six services, from the second pass on
//             (the first also fills the status window), against six plain conversations, and
//             against six with the design's hand-offs at the same pace;
//   between   the context switches of every thread of the program over a window between two
//             passes at an interval of 60 s: offscreen and on Xvfb, status window shown and not,
//             with the history kept and without it, and the history's row that the second pass
//             writes.
// Needs root. Usage: program_bench [idle window in seconds, default 60; at most 50 of it between
// passes] [program, default the one built beside this] [parts, default
// start,busy,trays,six,between,idle]
#include <signal.h>
#include <stdlib.h>

#include <time.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/handed_off_passes.h"
#include "bench/plain_conversation.h"
#include "bench/whole_program.h"
#include "services/tag_services.h"
#include "tests/support/desktop_session.h"
#include "tests/support/file_text.h"
#include "tests/support/loopback_server.h"
#include "tests/support/program_harness.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

void StartUp(const std::string& path, int runs) {
    std::vector<double> toFirstProbe, peakKb, toExit;
    for (int run = 0; run < runs; ++run) {
        FreshNetwork();
        LoopbackServer echo(EchoPayload, {EchoPort(), true});
        ConfigHome home(EchoOnlyProfile(3600));
        const auto started = Clock::now();
        ProgramProcess program(path, home.path);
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

void Idle(const std::string& path, int windowSeconds) {
    FreshNetwork();
    LoopbackServer echo(EchoPayload, {EchoPort(), true});
    ConfigHome home(EchoOnlyProfile(3600));
    ProgramProcess program(path, home.path);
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

// CPU time of the calling thread, in nanoseconds: the plain loop's side of a ratio.
std::uint64_t ThreadCpuNs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u +
           static_cast<std::uint64_t>(now.tv_nsec);
}

// CPU time of the process's main thread so far, in nanoseconds (schedstat's first field).
std::uint64_t MainThreadCpuNs(pid_t pid) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                            "/schedstat");
    std::uint64_t ns = 0;
    schedstat >> ns;
    return ns;
}

// The server's view of each conversation, accept to the client's end, in microseconds.
std::vector<double> ServerSideUs(const std::vector<ServerRecord>& records, std::size_t from) {
    std::vector<double> us;
    for (std::size_t i = from; i < records.size(); ++i) {
        us.push_back(Ms(records[i].ended - records[i].accepted) * 1000.0);
    }
    return us;
}

// What the program does at interval 0 over span once its first conversation is done, for the
// echo server it talks to; ends the program.
struct BusyProgram {
    double rate;       // conversations a second
    double cpuUs;      // of the whole process, per conversation
    double mainShare;  // of a core, in per cent
    double wallUs;     // the server's median, accept to the client's end
};

BusyProgram MeasureBusyProgram(ProgramProcess& program, LoopbackServer& echo,
                               std::chrono::seconds span) {
    echo.Finished(1, 5s);
    const std::size_t start = echo.Finished(0).size();
    const std::uint64_t cpu = program.CpuTimeNs();
    const std::uint64_t mainCpu = MainThreadCpuNs(program.Pid());
    const auto began = Clock::now();
    std::this_thread::sleep_for(span);
    const std::vector<ServerRecord> records = echo.Finished(0);
    const double done = static_cast<double>(records.size() - start);
    const double used = static_cast<double>(program.CpuTimeNs() - cpu);
    const double mainUsed = static_cast<double>(MainThreadCpuNs(program.Pid()) - mainCpu);
    const double elapsedNs = Ms(Clock::now() - began) * 1e6;
    program.Signal(SIGTERM);
    program.WaitForExit(5s);
    return {done / static_cast<double>(span.count()), used / done / 1000.0,
            100.0 * mainUsed / elapsedNs, Median(ServerSideUs(records, start))};
}

struct PlainFigures {
    double cpuUs;   // per conversation
    double wallUs;  // the server's median
};

// The plain loop at the program's pace, one conversation each 10 ms: what a conversation costs
// after the machine has had time to forget it.
PlainFigures PacedPlain(LoopbackServer& echo, std::chrono::seconds span) {
    const std::size_t start = echo.Finished(0).size();
    long paced = 0;
    const std::uint64_t cpu = ThreadCpuNs();
    const auto until = Clock::now() + span;
    for (auto next = Clock::now(); next < until; next += 10ms) {
        std::this_thread::sleep_until(next);
        paced += PlainConversation(ConversationOf(Echo), EchoPort()) ? 1 : 0;
    }
    return {static_cast<double>(ThreadCpuNs() - cpu) / static_cast<double>(paced) / 1000.0,
            Median(ServerSideUs(echo.Finished(start + static_cast<std::size_t>(paced)), start))};
}

void Busy(const std::string& path, int rounds, std::chrono::seconds span) {
    std::vector<double> programRate, plainRate, programCpuUs, plainCpuUs, mainShare, programWall,
        plainWall, pacedCpuUs, pacedWall, handedCpuUs, handedWall;
    for (int round = 0; round < rounds; ++round) {
        FreshNetwork();
        LoopbackServer echo(EchoPayload, {EchoPort(), false});
        {
            ConfigHome home(EchoOnlyProfile(0));
            ProgramProcess program(path, home.path);
            const BusyProgram figures = MeasureBusyProgram(program, echo, span);
            programRate.push_back(figures.rate);
            programCpuUs.push_back(figures.cpuUs);
            mainShare.push_back(figures.mainShare);
            programWall.push_back(figures.wallUs);
        }
        const std::size_t start = echo.Finished(0).size();
        long done = 0;
        const std::uint64_t cpu = ThreadCpuNs();
        const auto until = Clock::now() + span;
        while (Clock::now() < until && PlainConversation(ConversationOf(Echo), EchoPort())) {
            ++done;
        }
        plainCpuUs.push_back(static_cast<double>(ThreadCpuNs() - cpu) / static_cast<double>(done) /
                             1000.0);
        plainRate.push_back(static_cast<double>(done) / static_cast<double>(span.count()));
        plainWall.push_back(Median(ServerSideUs(echo.Finished(done), start)));

        const PlainFigures paced = PacedPlain(echo, span);
        pacedCpuUs.push_back(paced.cpuUs);
        pacedWall.push_back(paced.wallUs);

        // The same at the same pace with the design's threads: the floor of the program's cost.
        const std::size_t handedStart = echo.Finished(0).size();
        const HandedOffFigures handed =
            HandedOffPasses({{&ConversationOf(Echo), EchoPort()}}, 10ms, span);
        handedCpuUs.push_back(static_cast<double>(handed.cpuNs) /
                              static_cast<double>(handed.passes) / 1000.0);
        handedWall.push_back(Median(ServerSideUs(
            echo.Finished(handedStart + static_cast<std::size_t>(handed.passes)), handedStart)));
    }
    const double cpu = Median(programCpuUs), plainCpu = Median(plainCpuUs);
    const double wall = Median(programWall), plainWallUs = Median(plainWall);
    std::printf("busy, interval 0, echo only (median of %d rounds of %lld s)\n", rounds,
                static_cast<long long>(span.count()));
    std::printf("  program                   %8.0f conversations/s (one pass each 10 ms at most)\n",
                Median(programRate));
    std::printf("  plain loop                %8.0f conversations/s\n", Median(plainRate));
    std::printf(
        "  CPU per conversation      %8.1f us, plain %6.1f us, ratio %5.2f (target <= 1.5)\n", cpu,
        plainCpu, cpu / plainCpu);
    std::printf("  plain at the program's pace  CPU %6.1f us, wall %6.1f us; ratios %5.2f, %5.2f\n",
                Median(pacedCpuUs), Median(pacedWall), cpu / Median(pacedCpuUs),
                wall / Median(pacedWall));
    std::printf(
        "  the same, handed off       CPU %6.1f us, wall %6.1f us; ratios %5.2f, %5.2f (a 10 ms "
        "tick wakes a worker, whose end wakes the main thread)\n",
        Median(handedCpuUs), Median(handedWall), cpu / Median(handedCpuUs),
        wall / Median(handedWall));
    std::printf("  main thread               %8.1f %% of a core (target <= 10)\n",
                Median(mainShare));
    std::printf(
        "  server's wall time        %8.1f us, plain %6.1f us, ratio %5.2f (target <= 1.15)\n",
        wall, plainWallUs, wall / plainWallUs);
}

// The busy figures with the icon shown in a notification area, on each tray protocol, against
// the plain loop at the program's pace in the same round.
void BusyOnTrays(const std::string& path, int rounds, std::chrono::seconds span) {
    for (const auto tray : {DesktopSession::Tray::XEmbed, DesktopSession::Tray::StatusNotifier}) {
        const char* where =
            tray == DesktopSession::Tray::XEmbed ? "Xvfb and trayer" : "a StatusNotifierItem host";
        try {
            DesktopSession desktop(tray);
            std::vector<double> cpuUs, mainShare, wallUs, pacedCpuUs, pacedWallUs;
            for (int round = 0; round < rounds; ++round) {
                FreshNetwork();
                LoopbackServer echo(EchoPayload, {EchoPort(), false});
                {
                    ConfigHome home(EchoOnlyProfile(0));
                    const std::unique_ptr<ProgramProcess> program = desktop.Launch(path, home.path);
                    const BusyProgram figures = MeasureBusyProgram(*program, echo, span);
                    cpuUs.push_back(figures.cpuUs);
                    mainShare.push_back(figures.mainShare);
                    wallUs.push_back(figures.wallUs);
                }
                const PlainFigures paced = PacedPlain(echo, span);
                pacedCpuUs.push_back(paced.cpuUs);
                pacedWallUs.push_back(paced.wallUs);
            }
            std::printf("busy on %s, interval 0, echo only (median of %d rounds of %lld s)\n",
                        where, rounds, static_cast<long long>(span.count()));
            std::printf(
                "  CPU per conversation      %8.1f us, plain at its pace %6.1f us, ratio %5.2f\n",
                Median(cpuUs), Median(pacedCpuUs), Median(cpuUs) / Median(pacedCpuUs));
            std::printf("  main thread               %8.1f %% of a core\n", Median(mainShare));
            std::printf(
                "  server's wall time        %8.1f us, plain at its pace %6.1f us, ratio %5.2f\n",
                Median(wallUs), Median(pacedWallUs), Median(wallUs) / Median(pacedWallUs));
        } catch (const std::exception& e) {
            std::printf("busy on %s: %s\n", where, e.what());
        }
    }
}

std::string AllServicesProfile(int interval) {
    std::string profile =
        "[Properties]\nDefault Host=127.0.0.1\nInterval=" + std::to_string(interval) +
        "\nAutomatic=1\n[Advanced]\n";
    for (const TagServiceInfo& row : kTagServices) {
        profile += std::string(row.profileKey) + "=1\n";
    }
    return profile;
}

// Every server has finished at least count conversations (within the limit).
bool AllFinished(std::vector<std::unique_ptr<LoopbackServer>>& servers, std::size_t count) {
    for (auto& server : servers) {
        if (server->Finished(count, 10s).size() < count) {
            return false;
        }
    }
    return true;
}

void SixServices(const std::string& path, int rounds, int passes) {
    constexpr int kInterval = 2;
    constexpr int kPlainSets = 50;
    constexpr std::size_t kWarmPasses = 2;
    std::vector<double> programUs, plainUs, handedUs;
    for (int round = 0; round < rounds; ++round) {
        FreshNetwork();
        std::vector<std::unique_ptr<LoopbackServer>> servers;
        for (int i = 0; i < kTagServiceCount; ++i) {
            const auto service = static_cast<TagService>(i);
            servers.push_back(std::make_unique<LoopbackServer>(
                WellPlayedServer(service),
                LoopbackServer::Options{ServicePort(kTagServices[service].portLookupName), false}));
        }
        {
            ConfigHome home(AllServicesProfile(kInterval));
            ProgramProcess program(path, home.path);
            // From the second pass on: the first one's results also fill the status window's
            // lines, which later passes leave as they are.
            if (!AllFinished(servers, kWarmPasses)) {
                std::fprintf(stderr, "program_bench: no first passes of six\n%s",
                             program.StandardError().c_str());
                std::exit(1);
            }
            const std::uint64_t cpu = program.CpuTimeNs();
            AllFinished(servers, kWarmPasses + static_cast<std::size_t>(passes));
            programUs.push_back(static_cast<double>(program.CpuTimeNs() - cpu) / passes / 1000.0);
            program.Signal(SIGTERM);
            program.WaitForExit(5s);
        }
        const std::uint64_t cpu = ThreadCpuNs();
        for (int set = 0; set < kPlainSets; ++set) {
            for (int i = 0; i < kTagServiceCount; ++i) {
                const auto service = static_cast<TagService>(i);
                PlainConversation(ConversationOf(service), servers[i]->Port());
            }
        }
        plainUs.push_back(static_cast<double>(ThreadCpuNs() - cpu) / kPlainSets / 1000.0);

        std::vector<HandedOffConversation> six;
        for (int i = 0; i < kTagServiceCount; ++i) {
            six.push_back({&ConversationOf(static_cast<TagService>(i)), servers[i]->Port()});
        }
        const HandedOffFigures handed = HandedOffPasses(six, std::chrono::seconds(kInterval),
                                                        std::chrono::seconds(kInterval) * passes);
        handedUs.push_back(static_cast<double>(handed.cpuNs) / static_cast<double>(handed.passes) /
                           1000.0);
    }
    const double program = Median(programUs), plain = Median(plainUs);
    std::printf("six services, interval %d s (median of %d rounds of %d passes)\n", kInterval,
                rounds, passes);
    std::printf(
        "  CPU per pass              %8.1f us, six plain %6.1f us, ratio %5.2f (target <= 1.5)\n",
        program, plain, program / plain);
    std::printf(
        "  six handed off, one pass each %d s  %6.1f us, ratio %5.2f (a tick wakes six workers, "
        "each end wakes the main thread)\n",
        kInterval, Median(handedUs), program / Median(handedUs));
}

// The minute rows of the history the program keeps in that folder (its HOME).
long HistoryRows(const std::string& home) {
    const std::string text = MinuteFilesText(home + "/.local/state/tethrin");
    const auto lines = static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    return lines > 0 ? lines - 1 : -1;  // the header is no row; -1: no file
}

// The context switches of the program's threads over a window between its first two passes, at
// an interval of 60 s, with the program started by launch. With its history kept, the second
// pass writes the first pass's minute: the window sees no write, and the file one row after.
template <typename Launch>
void BetweenPasses(const char* where, bool keepHistory, int windowSeconds, Launch launch) {
    FreshNetwork();
    LoopbackServer echo(EchoPayload, {EchoPort(), true});
    ConfigHome home(EchoOnlyProfile(60) + (keepHistory ? "" : "[History]\nKeep=0\n"));
    const std::unique_ptr<ProgramProcess> program = launch(home.path);
    if (echo.Finished(1, 10s).empty()) {
        std::printf("between passes, %s: no first pass\n", where);
        return;
    }
    std::this_thread::sleep_for(2s);  // the first pass's aftermath: looks, painting
    const auto before = ContextSwitches(program->Pid());
    std::this_thread::sleep_for(std::chrono::seconds(windowSeconds));
    const auto after = ContextSwitches(program->Pid());
    const bool passed = echo.Finished(0).size() > 1;
    long rows = -1;
    if (keepHistory && !echo.Finished(2, 70s).empty()) {
        for (int look = 0; look < 50 && rows < 1; ++look) {
            std::this_thread::sleep_for(100ms);
            rows = HistoryRows(home.path);
        }
    }
    program->Signal(SIGTERM);
    program->WaitForExit(5s);
    std::uint64_t total = 0;
    std::string woke;
    for (const auto& [thread, switches] : after) {
        const auto was = before.find(thread);
        const bool started = was == before.end();
        const std::uint64_t delta = switches - (started ? 0 : was->second);
        total += delta;
        if (delta != 0 || started) {
            woke += "    " + thread + ": " + std::to_string(delta) + (started ? " (started)" : "") +
                    "\n";
        }
    }
    // A thread that ended in the window took its counts with it; it woke at least to end.
    for (const auto& [thread, switches] : before) {
        if (after.find(thread) == after.end()) {
            ++total;
            woke += "    " + thread + ": ended\n";
        }
    }
    std::printf("between passes, interval 60 s, %s, history %s, %d s%s\n", where,
                keepHistory ? "kept" : "off", windowSeconds,
                passed ? " (a second pass came: the window is too long)" : "");
    std::printf("  context switches          %8llu (target 0)\n%s",
                static_cast<unsigned long long>(total), woke.c_str());
    if (keepHistory) {
        std::printf("  history rows after pass 2 %8ld (target 1)\n", rows);
    }
}

void BetweenPasses(const std::string& path, int windowSeconds) {
    // No display: the status window stands in for the missing tray, so it is shown.
    for (const bool keep : {false, true}) {
        BetweenPasses(
            "offscreen, status window shown", keep, windowSeconds,
            [&](const std::string& home) { return std::make_unique<ProgramProcess>(path, home); });
    }
    for (const auto tray : {DesktopSession::Tray::XEmbed, DesktopSession::Tray::Absent}) {
        const char* where = tray == DesktopSession::Tray::XEmbed
                                ? "Xvfb and trayer, status window hidden"
                                : "Xvfb with no tray, status window shown";
        for (const bool keep : {false, true}) {
            try {
                DesktopSession desktop(tray);
                BetweenPasses(where, keep, windowSeconds,
                              [&](const std::string& home) { return desktop.Launch(path, home); });
            } catch (const std::exception& e) {
                std::printf("between passes, %s: %s\n", where, e.what());
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    // For the StatusNotifierItem host of the desktops, which answers on a Qt thread of its own.
    QCoreApplication application(argc, argv);
    const int idleWindow = argc > 1 ? std::atoi(argv[1]) : 60;
    const std::string path = argc > 2 ? argv[2] : TETHRIN_PROGRAM;
    const std::string parts = argc > 3 ? argv[3] : "start,busy,trays,six,between,idle";
    const auto wanted = [&parts](const char* part) {
        return parts.find(part) != std::string::npos;
    };
    if (wanted("start")) {
        StartUp(path, 9);
    }
    if (wanted("busy")) {
        Busy(path, 5, 2s);
    }
    if (wanted("trays")) {
        BusyOnTrays(path, 3, 2s);
    }
    if (wanted("six")) {
        SixServices(path, 3, 3);
    }
    if (wanted("between")) {
        BetweenPasses(path, std::min(idleWindow, 50));
    }
    if (wanted("idle")) {
        Idle(path, idleWindow);
    }
    return 0;
}
