// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real tethrin binary as a user would, for end-to-end tests and whole-program benchmarks.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/file_text.h"

// How long a test waits for something a program does before counting it as not done: long, so
// that only a program that does not do it fails, however loaded the machine.
inline constexpr std::chrono::seconds kEventLimit{30};

// Moves the calling thread, and the threads and processes it starts from then on, into a network
// namespace of its own with loopback up, so that test servers can listen on the services' real
// ports. Needs root; for the whole process, call before any thread starts.
// On failure returns false and says why.
bool EnterPrivateNetwork(std::string* why);

struct ProgramOptions {
    // Each member may be left out: ProgramOptions{{"--flag"}} gives arguments alone.
    std::vector<std::string> arguments = {};
    // NAME=value entries added to the environment, such as a display or a session bus; one of a
    // sanitizer's options passed on from the caller's is replaced.
    std::vector<std::string> environment = {};
    // Put before the names of the files that hold the captured output, so that several
    // processes can share one folder.
    std::string logPrefix = {};
};

class ProgramProcess {
public:
    // Starts `program` with XDG_CONFIG_HOME and HOME set to `configHome`, no display unless the
    // options give one, and its standard output and error captured in files of that folder.
    ProgramProcess(const std::string& program, const std::string& configHome,
                   const ProgramOptions& options = {});
    // Kills the process if it still runs. It is killed too when the thread that started it
    // ends, so nothing outlives a test that dies.
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    // Nothing once WaitForExit has seen the end.
    void Signal(int signo) const;
    // The wait status once the process has ended within `timeout`, else nothing.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    // CPU time used so far by all of the process's threads, in nanoseconds.
    std::uint64_t CpuTimeNs() const;
    // What the process wrote to standard error (complete once it has ended), and the file that
    // holds it.
    std::string StandardError() const;
    const std::string& StandardErrorPath() const { return m_stderrPath; }
    // True once standard error holds `text`; false if `timeout` passes first.
    bool WaitForStandardError(std::string_view text, std::chrono::milliseconds timeout) const;
    std::string StandardOutput() const;
    // The first line of standard output, without its end, once written within `timeout`; empty
    // otherwise. Servers that start in the background say they are ready this way.
    std::string WaitForFirstLine(std::chrono::milliseconds timeout) const;
    // True once standard output holds `text`, within `timeout`.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) const;

private:
    pid_t m_pid = -1;
    std::string m_stderrPath;
    std::string m_stdoutPath;
    std::optional<int> m_status;
};
