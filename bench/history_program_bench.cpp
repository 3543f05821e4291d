// SPDX-License-Identifier: GPL-3.0-or-later
// What a long history costs the real binary, against bare_tray (one tray icon, one hidden
// dialog) in the same run, sides alternating, each in a fresh network namespace and a fresh
// Xvfb session with trayer: start to the icon, the peak of resident memory during start, the
// resident memory at rest (2 s after the icon), the history's files together after the run, and
// whether a file that was there had been replaced by then. With no history, with a 30-day
// minute file as the program kept it until now, and with two years kept at their fullest.
// Needs root. Usage: history_program_bench [runs, default 7]
#include <signal.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/history_fixture.h"
#include "bench/whole_program.h"
#include "tests/support/desktop_session.h"
#include "tests/support/file_text.h"
#include "tests/support/loopback_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Figures {
    double toIconMs = 0;
    double peakKb = 0;
    double restKb = 0;
    double filesKb = 0;
    bool replaced = false;
};

long StatusKb(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) {
            return std::stol(line.substr(std::string_view(field).size()));
        }
    }
    return -1;
}

// The files of the state folder, by name, with their inode numbers.
std::vector<std::pair<std::string, ino_t>> StateFiles(const fs::path& folder) {
    std::vector<std::pair<std::string, ino_t>> files;
    if (!fs::is_directory(folder)) {
        return files;
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
        struct stat st {};
        if (entry.is_regular_file() && ::stat(entry.path().c_str(), &st) == 0) {
            files.emplace_back(entry.path().filename().string(), st.st_ino);
        }
    }
    return files;
}

using Plant = std::function<void(const fs::path& stateFolder)>;

std::optional<Figures> Run(const char* program, const Plant& plant) {
    FreshNetwork();
    LoopbackServer echo(EchoPayload, {EchoPort(), true});
    DesktopSession desktop(DesktopSession::Tray::XEmbed);
    ConfigHome home(EchoOnlyProfile(3600));
    const fs::path state = fs::path(home.path) / ".local/state/tethrin";
    fs::create_directories(state);
    plant(state);
    const auto before = StateFiles(state);
    const auto started = Clock::now();
    const std::unique_ptr<ProgramProcess> process = desktop.Launch(program, home.path);
    if (!desktop.X().WaitForTrayIcon(process->Pid(), 10s)) {
        std::fprintf(stderr, "history_program_bench: %s shows no icon\n%s", program,
                     process->StandardError().c_str());
        return std::nullopt;
    }
    Figures figures;
    figures.toIconMs = Ms(Clock::now() - started);
    std::this_thread::sleep_for(2s);
    figures.peakKb = static_cast<double>(StatusKb(process->Pid(), "VmHWM:"));
    figures.restKb = static_cast<double>(StatusKb(process->Pid(), "VmRSS:"));
    for (const auto& [name, inode] : StateFiles(state)) {
        for (const auto& [oldName, oldInode] : before) {
            figures.replaced = figures.replaced || (name == oldName && inode != oldInode);
        }
    }
    process->Signal(SIGTERM);
    process->WaitForExit(5s);
    std::uintmax_t bytes = 0;
    for (const auto& [name, inode] : StateFiles(state)) {
        bytes += fs::file_size(state / name);
    }
    figures.filesKb = static_cast<double>(bytes) / 1024;
    return figures;
}

bool Compare(const char* what, const Plant& plant, int runs) {
    std::vector<double> icon[2], peak[2], rest[2];
    Figures last;
    for (int run = 0; run < runs; ++run) {
        const std::optional<Figures> bare = Run(BARE_TRAY, [](const fs::path&) {});
        const std::optional<Figures> real = Run(TETHRIN_PROGRAM, plant);
        if (!bare || !real) {
            return false;
        }
        icon[0].push_back(bare->toIconMs);
        icon[1].push_back(real->toIconMs);
        peak[0].push_back(bare->peakKb);
        peak[1].push_back(real->peakKb);
        rest[0].push_back(bare->restKb);
        rest[1].push_back(real->restKb);
        last = *real;
    }
    const auto line = [](const char* name, const std::vector<double>* sides, const char* unit,
                         const char* target) {
        const double bare = Median(sides[0]), real = Median(sides[1]);
        std::printf("  %-15s bare %8.1f %-3s tethrin %8.1f %-3s ratio %5.2f (target <= %s)\n", name,
                    bare, unit, real, unit, real / bare, target);
    };
    std::printf("%s (median of %d runs each, XEmbed)\n", what, runs);
    line("start to icon", icon, "ms", "1.3");
    line("peak memory", peak, "KiB", "1.4");
    line("memory at rest", rest, "KiB", "1.25");
    std::printf("  history files   %8.0f KiB after the run; a file replaced at rest: %s\n",
                last.filesKb, last.replaced ? "yes" : "no");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    FreshNetwork();
    QCoreApplication application(argc, argv);
    const std::string thirtyDays = ThirtyDayMinuteFile(WallClock::now());
    bool measured = Compare(
        "no history", [](const fs::path&) {}, runs);
    measured = Compare(
                   "a 30-day minute history.csv",
                   [&](const fs::path& state) {
                       WriteWholeFile((state / "history.csv").string(), thirtyDays);
                   },
                   runs) &&
               measured;
    // Two years at their fullest, made once and copied in before each run.
    const fs::path twoYears = fs::temp_directory_path() / "tethrin-bench-two-years";
    fs::remove_all(twoYears);
    fs::create_directories(twoYears);
    KeepTwoYears(twoYears.string(), WallClock::now());
    measured = Compare(
                   "two years kept",
                   [&](const fs::path& state) {
                       for (const auto& entry : fs::directory_iterator(twoYears)) {
                           fs::copy_file(entry.path(), state / entry.path().filename());
                       }
                   },
                   runs) &&
               measured;
    fs::remove_all(twoYears);
    return measured ? 0 : 1;
}
