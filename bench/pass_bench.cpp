// SPDX-License-Identifier: GPL-3.0-or-later
// What one pass of all six services costs the real binary, against what the same conversations
// cost with nothing around them, each side on servers of its own in one fresh network namespace,
// all sides running at the same time so the machine's load falls on each alike:
//   pass    CPU per pass at an interval of 2 s, from the third pass on, offscreen and with the
//           status window hidden on an X tray (Xvfb and trayer), against six plain conversations
//           at the same pace and against the design's hand-offs around them at the same pace
//           (bench/handed_off_passes.h);
//   calls   the system calls of such passes under strace, per pass: all of them, the looks at the
//           settings file and the opens of the service database;
//   hour    CPU an hour at an interval of 60 s, from the second pass on, against the plain loop
//           of six at the same pace.
// Needs root. Usage: pass_bench [rounds, default 5] [program, default the one built beside this]
// [parts, default pass,calls,hour] [passes of the hour, default 2]
#include <signal.h>
#include <stdlib.h>
#include <time.h>

#include <QCoreApplication>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/handed_off_passes.h"
#include "bench/plain_conversation.h"
#include "bench/whole_program.h"
#include "services/tag_services.h"
#include "tests/support/desktop_session.h"
#include "tests/support/loopback_server.h"
#include "tests/support/program_harness.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kWarmPasses = 2;

std::uint64_t ThreadCpuNs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u +
           static_cast<std::uint64_t>(now.tv_nsec);
}

std::string AllServicesProfile(int interval) {
    std::string profile =
        "[Properties]\nDefault Host=127.0.0.1\nInterval=" + std::to_string(interval) +
        "\nAutomatic=1\n[History]\nKeep=0\n[Advanced]\n";
    for (const TagServiceInfo& row : kTagServices) {
        profile += std::string(row.profileKey) + "=1\n";
    }
    return profile;
}

// The six well-played servers, on the services' real ports (the program's) or ephemeral ones.
std::vector<std::unique_ptr<LoopbackServer>> SixServers(bool realPorts) {
    std::vector<std::unique_ptr<LoopbackServer>> servers;
    for (int i = 0; i < kTagServiceCount; ++i) {
        const auto service = static_cast<TagService>(i);
        const std::uint16_t port =
            realPorts ? ServicePort(kTagServices[service].portLookupName) : std::uint16_t{0};
        servers.push_back(std::make_unique<LoopbackServer>(WellPlayedServer(service),
                                                           LoopbackServer::Options{port, false}));
    }
    return servers;
}

// Every server has finished at least count conversations (within the limit).
bool AllFinished(std::vector<std::unique_ptr<LoopbackServer>>& servers, std::size_t count,
                 std::chrono::milliseconds limit) {
    for (auto& server : servers) {
        if (server->Finished(count, limit).size() < count) {
            return false;
        }
    }
    return true;
}

struct References {
    double plainUs = 0;   // six plain conversations a pass, at the pace
    double handedUs = 0;  // the same handed off, at the pace
};

// Both references at once, for passes at the period, on servers of their own.
References MeasureReferences(std::vector<std::unique_ptr<LoopbackServer>>& servers,
                             std::chrono::seconds period, int passes, bool handedToo) {
    References figures;
    std::thread plain([&] {
        const std::uint64_t cpu = ThreadCpuNs();
        auto next = Clock::now();
        for (int pass = 0; pass < passes; ++pass, next += period) {
            std::this_thread::sleep_until(next);
            for (int i = 0; i < kTagServiceCount; ++i) {
                PlainConversation(ConversationOf(static_cast<TagService>(i)), servers[i]->Port());
            }
        }
        figures.plainUs = static_cast<double>(ThreadCpuNs() - cpu) / passes / 1000.0;
    });
    if (handedToo) {
        std::vector<std::unique_ptr<LoopbackServer>> own = SixServers(false);
        std::vector<HandedOffConversation> six;
        for (int i = 0; i < kTagServiceCount; ++i) {
            six.push_back({&ConversationOf(static_cast<TagService>(i)), own[i]->Port()});
        }
        const HandedOffFigures handed = HandedOffPasses(six, period, period * passes);
        figures.handedUs =
            static_cast<double>(handed.cpuNs) / static_cast<double>(handed.passes) / 1000.0;
    }
    plain.join();
    return figures;
}

struct PassFigures {
    double programUs = 0;
    double switches = 0;  // of all the program's threads, a pass
    References references;
};

std::uint64_t AllSwitches(pid_t pid) {
    std::uint64_t total = 0;
    for (const auto& [thread, switches] : ContextSwitches(pid)) {
        total += switches;
    }
    return total;
}

// The program's CPU per pass over `passes` passes after the warm ones, beside the references.
std::optional<PassFigures> MeasurePasses(const std::string& path, bool onXTray, int interval,
                                         int passes, bool handedToo) {
    FreshNetwork();
    // Started in the namespace, so that the program reaches its display there.
    std::unique_ptr<DesktopSession> desktop;
    if (onXTray) {
        try {
            desktop = std::make_unique<DesktopSession>(DesktopSession::Tray::XEmbed);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "pass_bench: no X tray: %s\n", e.what());
            return std::nullopt;
        }
    }
    std::vector<std::unique_ptr<LoopbackServer>> servers = SixServers(true);
    std::vector<std::unique_ptr<LoopbackServer>> plainServers = SixServers(false);
    ConfigHome home(AllServicesProfile(interval));
    const std::unique_ptr<ProgramProcess> program =
        desktop ? desktop->Launch(path, home.path)
                : std::make_unique<ProgramProcess>(path, home.path);
    const std::chrono::milliseconds limit = std::chrono::seconds(interval) * 3 + 10s;
    if (!AllFinished(servers, kWarmPasses, limit)) {
        std::fprintf(stderr, "pass_bench: no first passes of six\n%s",
                     program->StandardError().c_str());
        return std::nullopt;
    }
    PassFigures figures;
    const std::uint64_t switches = AllSwitches(program->Pid());
    const std::uint64_t cpu = program->CpuTimeNs();
    std::thread references([&] {
        figures.references =
            MeasureReferences(plainServers, std::chrono::seconds(interval), passes, handedToo);
    });
    const bool done =
        AllFinished(servers, kWarmPasses + static_cast<std::size_t>(passes), limit * passes);
    figures.programUs = static_cast<double>(program->CpuTimeNs() - cpu) / passes / 1000.0;
    figures.switches = static_cast<double>(AllSwitches(program->Pid()) - switches) / passes;
    references.join();
    program->Signal(SIGTERM);
    program->WaitForExit(5s);
    if (!done) {
        return std::nullopt;
    }
    return figures;
}

void Passes(const std::string& path, int rounds) {
    constexpr int kInterval = 2;
    constexpr int kPasses = 5;
    struct Side {
        const char* where;
        bool onXTray;
        std::vector<double> programUs, plainUs, handedUs, switches;
    };
    std::vector<Side> sides{{"offscreen", false, {}, {}, {}, {}},
                            {"hidden on Xvfb and trayer", true, {}, {}, {}, {}}};
    for (int round = 0; round < rounds; ++round) {
        for (Side& side : sides) {
            if (const auto figures = MeasurePasses(path, side.onXTray, kInterval, kPasses, true)) {
                side.programUs.push_back(figures->programUs);
                side.plainUs.push_back(figures->references.plainUs);
                side.handedUs.push_back(figures->references.handedUs);
                side.switches.push_back(figures->switches);
            }
        }
    }
    for (const Side& side : sides) {
        if (side.programUs.empty()) {
            std::printf("pass, %s: not measured\n", side.where);
            continue;
        }
        std::vector<double> plainRatio, handedRatio;
        for (std::size_t i = 0; i < side.programUs.size(); ++i) {
            plainRatio.push_back(side.programUs[i] / side.plainUs[i]);
            handedRatio.push_back(side.programUs[i] / side.handedUs[i]);
        }
        std::printf("pass of six, interval %d s, %s (median of %zu rounds of %d passes)\n",
                    kInterval, side.where, side.programUs.size(), kPasses);
        std::printf("  CPU per pass              %8.1f us\n", Median(side.programUs));
        std::printf("  six plain at its pace     %8.1f us, ratio %5.2f (target <= 1.8)\n",
                    Median(side.plainUs), Median(plainRatio));
        std::printf("  six handed off, its pace  %8.1f us, ratio %5.2f (target <= 1.2)\n",
                    Median(side.handedUs), Median(handedRatio));
        std::printf(
            "  context switches a pass   %8.1f (handed off: each of six workers and the "
            "main thread wakes once for its conversation)\n",
            Median(side.switches));
    }
}

struct CallCounts {
    double all = 0;
    double settingsLooks = 0;  // calls that name the settings file
    double databaseOpens = 0;  // opens of the service database
};

// The program's system calls over passes after the warm ones, under strace.
std::optional<CallCounts> CountCalls(const std::string& path, int passes) {
    FreshNetwork();
    std::vector<std::unique_ptr<LoopbackServer>> servers = SixServers(true);
    ConfigHome home(AllServicesProfile(2));
    ProgramProcess program(path, home.path);
    if (!AllFinished(servers, kWarmPasses, 20s)) {
        return std::nullopt;
    }
    // Outside the settings folder, whose every change the program is told of.
    char folder[] = "/tmp/tethrin-calls-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        return std::nullopt;
    }
    const std::string trace = std::string(folder) + "/calls.txt";
    ProgramProcess strace("/usr/bin/strace", folder,
                          {{"-f", "-qq", "-o", trace, "-p", std::to_string(program.Pid())}});
    // strace is attached once the program's next pass shows in its trace.
    for (int look = 0; look < 100 && !std::filesystem::exists(trace); ++look) {
        std::this_thread::sleep_for(50ms);
    }
    const std::size_t begin = servers[0]->Finished(0).size() + 1;
    AllFinished(servers, begin, 20s);
    // From the end of one pass to the end of the last one counted.
    const auto linesNow = [&trace] {
        std::ifstream file(trace);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    };
    const std::size_t from = linesNow().size();
    const bool done = AllFinished(servers, begin + static_cast<std::size_t>(passes), 60s);
    std::this_thread::sleep_for(100ms);
    const std::vector<std::string> lines = linesNow();
    strace.Signal(SIGINT);
    strace.WaitForExit(5s);
    program.Signal(SIGTERM);
    program.WaitForExit(5s);
    std::filesystem::remove_all(folder);
    if (!done) {
        return std::nullopt;
    }
    CallCounts counts;
    for (std::size_t i = from; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.find("resumed>") != std::string::npos) {
            continue;  // the second half of a call already counted
        }
        ++counts.all;
        if (line.find("tethrin.INI") != std::string::npos) {
            ++counts.settingsLooks;
        }
        if (line.find("/etc/services") != std::string::npos &&
            line.find("open") != std::string::npos) {
            ++counts.databaseOpens;
        }
    }
    counts.all /= passes;
    counts.settingsLooks /= passes;
    counts.databaseOpens /= passes;
    return counts;
}

void Calls(const std::string& path, int rounds) {
    constexpr int kPasses = 4;
    std::vector<double> all, looks, opens;
    for (int round = 0; round < rounds; ++round) {
        if (const auto counts = CountCalls(path, kPasses)) {
            all.push_back(counts->all);
            looks.push_back(counts->settingsLooks);
            opens.push_back(counts->databaseOpens);
        }
    }
    if (all.empty()) {
        std::printf("calls: not measured (strace)\n");
        return;
    }
    std::printf(
        "system calls a pass, offscreen, interval 2 s (median of %zu rounds of %d passes)\n",
        all.size(), kPasses);
    std::printf("  all                       %8.1f\n", Median(all));
    std::printf("  naming the settings file  %8.1f (target <= 1)\n", Median(looks));
    std::printf("  opening /etc/services     %8.1f (target 0)\n", Median(opens));
}

void Hour(const std::string& path, int passes) {
    constexpr int kInterval = 60;
    const auto figures = MeasurePasses(path, false, kInterval, passes, false);
    if (!figures) {
        std::printf("hour: not measured\n");
        return;
    }
    constexpr double kPassesAnHour = 3600.0 / kInterval;
    const double program = figures->programUs * kPassesAnHour / 1000.0;
    const double plain = figures->references.plainUs * kPassesAnHour / 1000.0;
    std::printf("an hour at interval %d s, offscreen (%d passes)\n", kInterval, passes);
    std::printf(
        "  CPU an hour               %8.1f ms, plain loop %6.1f ms, ratio %5.2f "
        "(target <= 2)\n",
        program, plain, program / plain);
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    // For the desktop session's bus, which answers on a Qt thread of its own.
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::string path = argc > 2 ? argv[2] : TETHRIN_PROGRAM;
    const std::string parts = argc > 3 ? argv[3] : "pass,calls,hour";
    const int hourPasses = argc > 4 ? std::atoi(argv[4]) : 2;
    const auto wanted = [&parts](const char* part) {
        return parts.find(part) != std::string::npos;
    };
    if (wanted("pass")) {
        Passes(path, rounds);
    }
    if (wanted("calls")) {
        Calls(path, std::max(1, rounds / 2));
    }
    if (wanted("hour")) {
        Hour(path, hourPasses);
    }
    return 0;
}
