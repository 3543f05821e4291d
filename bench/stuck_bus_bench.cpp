// SPDX-License-Identifier: GPL-3.0-or-later
// The real binary at interval 0 with its item shown on a private session bus, first with the bus
// daemon reading, then with it stopped (SIGSTOP), as a session whose bus hangs: the program's
// resident memory sampled once a second over each window, and the conversations the echo server
// finished in it. Tray updates that queue up for a bus that does not read make the stopped
// window's memory climb all along; the reading window is the same run's reference. The probes
// must go on in both. Needs root. Usage: stuck_bus_bench [seconds per window, default 60]
#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/whole_program.h"
#include "tests/support/desktop_session.h"
#include "tests/support/loopback_server.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The resident memory of a running process (VmRSS), in KiB; -1 when it cannot be read.
long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

struct WindowFigures {
    long firstKb = 0;
    long lastKb = 0;
    long highestKb = 0;
    double slopeKbPerSecond = 0;  // least squares over the samples
    double conversationsPerSecond = 0;
};

WindowFigures Sample(const ProgramProcess& program, LoopbackServer& echo, int seconds) {
    std::vector<double> at, kb;
    const std::size_t conversationsBefore = echo.Accepted();
    const auto started = Clock::now();
    for (int i = 0; i <= seconds; ++i) {
        std::this_thread::sleep_until(started + std::chrono::seconds(i));
        at.push_back(std::chrono::duration<double>(Clock::now() - started).count());
        kb.push_back(static_cast<double>(ResidentKb(program.Pid())));
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    WindowFigures figures;
    figures.conversationsPerSecond =
        static_cast<double>(echo.Accepted() - conversationsBefore) / elapsed;
    figures.firstKb = static_cast<long>(kb.front());
    figures.lastKb = static_cast<long>(kb.back());
    double meanT = 0, meanKb = 0;
    for (std::size_t i = 0; i < at.size(); ++i) {
        meanT += at[i] / static_cast<double>(at.size());
        meanKb += kb[i] / static_cast<double>(kb.size());
        figures.highestKb = std::max(figures.highestKb, static_cast<long>(kb[i]));
    }
    double covariance = 0, variance = 0;
    for (std::size_t i = 0; i < at.size(); ++i) {
        covariance += (at[i] - meanT) * (kb[i] - meanKb);
        variance += (at[i] - meanT) * (at[i] - meanT);
    }
    figures.slopeKbPerSecond = variance > 0 ? covariance / variance : 0;
    return figures;
}

void Print(const char* name, const WindowFigures& figures) {
    std::printf(
        "  %-12s RSS %6ld -> %6ld KiB (highest %6ld, %+6ld KiB)  slope %+7.2f KiB/s  "
        "%7.0f conversations/s\n",
        name, figures.firstKb, figures.lastKb, figures.highestKb,
        figures.highestKb - figures.firstKb, figures.slopeKbPerSecond,
        figures.conversationsPerSecond);
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    // The namespace comes before Qt's threads: they stay in the first one, which is as good.
    FreshNetwork();
    QCoreApplication application(argc, argv);
    LoopbackServer echo(EchoPayload, {EchoPort(), false});
    DesktopSession desktop(DesktopSession::Tray::StatusNotifier);
    ConfigHome home(EchoOnlyProfile(0));
    const std::unique_ptr<ProgramProcess> program = desktop.Launch(TETHRIN_PROGRAM, home.path);
    if (!desktop.Watcher()->WaitForItem(10s) || echo.Finished(1, 5s).empty()) {
        std::fprintf(stderr, "stuck_bus_bench: no item or no first probe\n%s",
                     program->StandardError().c_str());
        return 1;
    }
    std::this_thread::sleep_for(1s);  // past start-up's own allocations

    const WindowFigures reading = Sample(*program, echo, seconds);
    desktop.Bus().Daemon().Signal(SIGSTOP);
    const WindowFigures stopped = Sample(*program, echo, seconds);
    desktop.Bus().Daemon().Signal(SIGCONT);
    const bool running = !program->WaitForExit(0ms).has_value();
    program->Signal(SIGTERM);
    program->WaitForExit(5s);

    std::printf("tethrin at interval 0, item on a private session bus, %d s windows\n", seconds);
    Print("bus reading", reading);
    Print("bus stopped", stopped);
    std::printf(
        "  stopped growth %+ld KiB (target within 1024), against %+ld KiB reading; "
        "probes went on: %s\n",
        stopped.highestKb - stopped.firstKb, reading.highestKb - reading.firstKb,
        stopped.conversationsPerSecond > 0 && running ? "yes" : "NO");
    return running ? 0 : 1;
}
