// SPDX-License-Identifier: GPL-3.0-or-later
// What the whole-program benchmarks share: medians, a fresh network namespace per measurement,
// the echo service's real port, a profile folder of a run's own, and a process's peak memory.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

double Ms(std::chrono::steady_clock::duration d);
double Median(std::vector<double> values);

// Enters a new network namespace, so that each measurement starts with no TIME_WAIT ports of the
// last; TIME_WAIT ports may be reused there, so that thousands of short conversations a second do
// not run out of ports, the same for every side of a ratio. Exits with 77 when it cannot.
void FreshNetwork();

std::uint16_t EchoPort();

// A profile folder holding tethrin.INI with the given text, removed with the object.
struct ConfigHome {
    std::string path;
    explicit ConfigHome(const std::string& profile);
    ~ConfigHome();
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;
};

// The echo service alone at 127.0.0.1, at the given interval in seconds, started at once.
std::string EchoOnlyProfile(int interval);

// The peak resident memory of a running process (VmHWM), in KiB; -1 when it cannot be read.
long PeakRssKb(pid_t pid);

// Each thread's context switches so far (voluntary and not), by thread id with its name.
std::map<std::string, std::uint64_t> ContextSwitches(pid_t pid);
