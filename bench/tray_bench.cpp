// SPDX-License-Identifier: GPL-3.0-or-later
// The tray figures of the real binary against bare_tray (one tray icon, one hidden dialog), each
// run in a fresh network namespace and a fresh desktop session of the same kind, sides
// alternating:
//   start to icon  from the start of the process to its icon embedded and viewable in trayer
//                  (XEmbed), and to its item registered with the watcher (StatusNotifierItem);
//   peak memory    once the icon is shown;
//   interval 0     with the icon shown and an echo server on its real port: the conversations a
//                  second (against the same binary with no display), and what the desktop pays
//                  for the icon's looks: the CPU of trayer and of the X server, the signals a
//                  second the watcher receives (all, and the icon's and tooltip's among them) and
//                  the bus daemon's CPU, each against the same program idle at an interval of an
//                  hour.
// Needs root. Usage: tray_bench [runs, default 9] [seconds per interval-0 window, default 5]
#include <signal.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/whole_program.h"
#include "tests/support/desktop_session.h"
#include "tests/support/loopback_server.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Tray = DesktopSession::Tray;

constexpr auto kIconLimit = 10s;

struct Side {
    const char* name;
    const char* path;
};
const Side kBare{"bare_tray", BARE_TRAY};
const Side kTethrin{"tethrin", TETHRIN_PROGRAM};

const char* TrayName(Tray tray) {
    return tray == Tray::XEmbed ? "XEmbed (trayer)" : "StatusNotifierItem (watcher)";
}

// Until the icon is in the tray of the session's kind; false when it is not within the limit.
bool WaitForIcon(DesktopSession& desktop, Tray tray, pid_t pid) {
    if (tray == Tray::XEmbed) {
        return desktop.X().WaitForTrayIcon(pid, kIconLimit).has_value();
    }
    return desktop.Watcher()->WaitForItem(kIconLimit).has_value();
}

struct StartFigures {
    double toIconMs;
    double peakKb;
};

std::optional<StartFigures> StartOnce(Tray tray, const Side& side) {
    FreshNetwork();
    LoopbackServer echo(EchoPayload, {EchoPort(), true});
    DesktopSession desktop(tray);
    ConfigHome home(EchoOnlyProfile(3600));
    const auto started = Clock::now();
    const std::unique_ptr<ProgramProcess> program = desktop.Launch(side.path, home.path);
    if (!WaitForIcon(desktop, tray, program->Pid())) {
        std::fprintf(stderr, "tray_bench: %s shows no icon on %s within 10 s\n%s", side.name,
                     TrayName(tray), program->StandardError().c_str());
        return std::nullopt;
    }
    const double toIcon = Ms(Clock::now() - started);
    // Let start-up settle (first pass, first looks) before reading the high-water mark.
    std::this_thread::sleep_for(300ms);
    const double peak = static_cast<double>(PeakRssKb(program->Pid()));
    program->Signal(SIGTERM);
    program->WaitForExit(5s);
    return StartFigures{toIcon, peak};
}

// False when the real binary showed no icon, so nothing of it could be measured.
bool StartUp(Tray tray, int runs) {
    std::vector<double> toIcon[2], peak[2];
    for (int run = 0; run < runs; ++run) {
        int index = 0;
        for (const Side* side : {&kBare, &kTethrin}) {
            const std::optional<StartFigures> figures = StartOnce(tray, *side);
            if (!figures) {
                return false;
            }
            toIcon[index].push_back(figures->toIconMs);
            peak[index].push_back(figures->peakKb);
            ++index;
        }
    }
    const double bareIcon = Median(toIcon[0]), realIcon = Median(toIcon[1]);
    const double bareKb = Median(peak[0]), realKb = Median(peak[1]);
    std::printf("%s, start-up (median of %d runs each)\n", TrayName(tray), runs);
    std::printf("  start to icon   bare %7.1f ms  tethrin %7.1f ms  ratio %5.2f (target <= 2)\n",
                bareIcon, realIcon, realIcon / bareIcon);
    std::printf("  peak memory     bare %7.0f KiB tethrin %7.0f KiB ratio %5.2f (target <= 1.25)\n",
                bareKb, realKb, realKb / bareKb);
    return true;
}

struct WindowFigures {
    double conversationsPerSecond = 0;
    double programCpuMsPerSecond = 0;
    double trayHostCpuMsPerSecond = 0;  // trayer, or the bus daemon
    double serverCpuMsPerSecond = 0;    // the X server
    double itemSignalsPerSecond = 0;
    double iconSignalsPerSecond = 0;
    double toolTipSignalsPerSecond = 0;
    double menuSignalsPerSecond = 0;
};

// The tethrin binary with the icon shown at the interval, over one window.
std::optional<WindowFigures> Window(Tray tray, int interval, std::chrono::seconds span) {
    FreshNetwork();
    LoopbackServer echo(EchoPayload, {EchoPort(), false});
    DesktopSession desktop(tray);
    ConfigHome home(EchoOnlyProfile(interval));
    const std::unique_ptr<ProgramProcess> program = desktop.Launch(kTethrin.path, home.path);
    if (!WaitForIcon(desktop, tray, program->Pid()) || echo.Finished(1, 5s).empty()) {
        std::fprintf(stderr, "tray_bench: no icon or no first probe on %s\n%s", TrayName(tray),
                     program->StandardError().c_str());
        return std::nullopt;
    }
    std::this_thread::sleep_for(500ms);
    const ProgramProcess& host =
        tray == Tray::XEmbed ? *desktop.X().TrayHostProcess() : desktop.Bus().Daemon();
    const auto cpu = [&] {
        return std::vector<std::uint64_t>{program->CpuTimeNs(), host.CpuTimeNs(),
                                          desktop.X().Server().CpuTimeNs()};
    };
    const auto signalsBefore = tray == Tray::XEmbed ? StatusNotifierWatcher::SignalCounts{}
                                                    : desktop.Watcher()->SignalsReceived();
    const std::size_t conversationsBefore = echo.Finished(0).size();
    const std::vector<std::uint64_t> before = cpu();
    const auto started = Clock::now();
    std::this_thread::sleep_for(span);
    const std::vector<std::uint64_t> after = cpu();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const std::size_t conversations = echo.Finished(0).size() - conversationsBefore;
    const auto signalsAfter = tray == Tray::XEmbed ? StatusNotifierWatcher::SignalCounts{}
                                                   : desktop.Watcher()->SignalsReceived();
    program->Signal(SIGTERM);
    program->WaitForExit(5s);

    const auto msPerSecond = [&](int i) {
        return static_cast<double>(after[i] - before[i]) / 1e6 / seconds;
    };
    WindowFigures figures;
    figures.conversationsPerSecond = static_cast<double>(conversations) / seconds;
    figures.programCpuMsPerSecond = msPerSecond(0);
    figures.trayHostCpuMsPerSecond = msPerSecond(1);
    figures.serverCpuMsPerSecond = msPerSecond(2);
    figures.itemSignalsPerSecond =
        static_cast<double>(signalsAfter.item - signalsBefore.item) / seconds;
    figures.iconSignalsPerSecond =
        static_cast<double>(signalsAfter.icon - signalsBefore.icon) / seconds;
    figures.toolTipSignalsPerSecond =
        static_cast<double>(signalsAfter.toolTip - signalsBefore.toolTip) / seconds;
    figures.menuSignalsPerSecond =
        static_cast<double>(signalsAfter.menu - signalsBefore.menu) / seconds;
    return figures;
}

// The same binary at interval 0 with no display at all, so with no icon to pay for.
double ConversationsWithoutDisplay(std::chrono::seconds span) {
    FreshNetwork();
    LoopbackServer echo(EchoPayload, {EchoPort(), false});
    ConfigHome home(EchoOnlyProfile(0));
    ProgramProcess program(kTethrin.path, home.path);
    echo.Finished(1, 5s);
    const std::size_t before = echo.Finished(0).size();
    const auto started = Clock::now();
    std::this_thread::sleep_for(span);
    const std::size_t done = echo.Finished(0).size() - before;
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    program.Signal(SIGTERM);
    program.WaitForExit(5s);
    return static_cast<double>(done) / seconds;
}

bool IntervalZero(Tray tray, std::chrono::seconds span) {
    const std::optional<WindowFigures> idle = Window(tray, 3600, span);
    const std::optional<WindowFigures> busy = Window(tray, 0, span);
    const double withoutDisplay = ConversationsWithoutDisplay(span);
    if (!idle || !busy) {
        return false;
    }
    const char* host = tray == Tray::XEmbed ? "trayer" : "bus daemon";
    std::printf("%s, tethrin with its icon shown, %lld s windows (idle: interval 3600 s)\n",
                TrayName(tray), static_cast<long long>(span.count()));
    std::printf("  conversations    interval 0 %8.0f /s    no display %6.0f /s\n",
                busy->conversationsPerSecond, withoutDisplay);
    std::printf("  tethrin CPU      interval 0 %8.1f ms/s  idle %6.2f ms/s\n",
                busy->programCpuMsPerSecond, idle->programCpuMsPerSecond);
    std::printf("  %-16s interval 0 %8.2f ms/s  idle %6.2f ms/s\n",
                (std::string(host) + " CPU").c_str(), busy->trayHostCpuMsPerSecond,
                idle->trayHostCpuMsPerSecond);
    std::printf("  X server CPU     interval 0 %8.2f ms/s  idle %6.2f ms/s\n",
                busy->serverCpuMsPerSecond, idle->serverCpuMsPerSecond);
    if (tray == Tray::StatusNotifier) {
        std::printf("  item signals     interval 0 %8.1f /s    idle %6.2f /s\n",
                    busy->itemSignalsPerSecond, idle->itemSignalsPerSecond);
        std::printf("    NewIcon        interval 0 %8.1f /s    idle %6.2f /s\n",
                    busy->iconSignalsPerSecond, idle->iconSignalsPerSecond);
        std::printf("    NewToolTip     interval 0 %8.1f /s    idle %6.2f /s\n",
                    busy->toolTipSignalsPerSecond, idle->toolTipSignalsPerSecond);
        std::printf("  menu signals     interval 0 %8.1f /s    idle %6.2f /s\n",
                    busy->menuSignalsPerSecond, idle->menuSignalsPerSecond);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 9;
    const std::chrono::seconds span(argc > 2 ? std::atoi(argv[2]) : 5);
    // The namespace comes before Qt's threads: they stay in the first one, which is as good.
    FreshNetwork();
    QCoreApplication application(argc, argv);
    bool measured = true;
    for (const Tray tray : {Tray::XEmbed, Tray::StatusNotifier}) {
        measured = StartUp(tray, runs) && measured;
        measured = IntervalZero(tray, span) && measured;
    }
    return measured ? 0 : 1;
}
