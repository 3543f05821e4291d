// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/whole_program.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "tests/support/file_text.h"
#include "tests/support/loopback_server.h"
#include "tests/support/program_harness.h"

// Prepares what a benchmark run stands on and reads the kernel's figures about a process from
// /proc. FreshNetwork has to come before the servers and programs of a run, which take the
// namespace of the thread that starts them. ConfigHome then puts on disk the text EchoOnlyProfile
// composes, and the /proc readers need the process still running.
double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Needs at least one value; nine give index 4, the middle, while four give index 2, the upper
    // middle one, with no averaging.
    return values[values.size() / 2];
}

void FreshNetwork() {
    std::string why;
    if (!EnterPrivateNetwork(&why)) {
        std::fprintf(stderr, "benchmark: %s\n", why.c_str());
        std::exit(77);
    }
    // Both settings belong to the current network namespace, so they are written only after
    // entering the new one.
    WriteWholeFile("/proc/sys/net/ipv4/tcp_tw_reuse", "1\n");
    WriteWholeFile("/proc/sys/net/ipv4/ip_local_port_range", "1024 65535\n");
}

std::uint16_t EchoPort() {
    return ServicePort("echo");
}

ConfigHome::ConfigHome(const std::string& profile) {
    // mkdtemp fills in the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/tethrin-bench-XXXXXX";
    path = mkdtemp(pattern);
    WriteWholeFile(path + "/tethrin.INI", profile);
}

ConfigHome::~ConfigHome() {
    std::filesystem::remove_all(path);
}

std::string EchoOnlyProfile(int interval) {
    return "[Properties]\nDefault Host=127.0.0.1\nInterval=" + std::to_string(interval) +
           "\nAutomatic=1\n[Advanced]\nEcho=1\n";
}

long PeakRssKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            // stol skips the padding and stops at the unit: "VmHWM:   5120 kB" gives 5120.
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

std::map<std::string, std::uint64_t> ContextSwitches(pid_t pid) {
    std::map<std::string, std::uint64_t> byThread;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        std::ifstream status(task.path() / "status");
        std::string name;
        std::uint64_t switches = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("Name:", 0) == 0) {
                name = line.substr(line.find_first_not_of(" \t", 5));
            } else if (line.find("ctxt_switches:") != std::string::npos) {
                // Matches both the voluntary and nonvoluntary lines, so 12 and 3 add up to 15.
                switches += std::stoull(line.substr(line.find(':') + 1));
            }
        }
        // The thread id keeps threads of the same name apart.
        byThread[task.path().filename().string() + " " + name] = switches;
    }
    return byThread;
}
