// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/program_harness.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

// Runs a program as a child process and watches it from a test. EnterPrivateNetwork gives the
// calling process a network of its own, which children started afterwards inherit. The
// ProgramProcess constructor builds the environment, forks and sends the output to files; the
// waiting methods poll those files or the child's state until a deadline. The stored exit status
// marks the child as reaped, and once it is set neither Signal nor the destructor uses the process
// number.
bool EnterPrivateNetwork(std::string* why) {
    if (geteuid() != 0) {
        *why = "needs root to create a network namespace";
        return false;
    }
    // Moves only the calling thread. Threads started later inherit the new namespace, while those
    // already running would stay in the old one.
    if (unshare(CLONE_NEWNET) != 0) {
        *why = std::string("cannot create a network namespace: ") + std::strerror(errno);
        return false;
    }
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // The loopback interface of a new namespace starts down. Its flags are read first so that
    // IFF_UP is added to them and the others are kept.
    bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    if (fd >= 0) {
        close(fd);
    }
    if (!up) {
        *why = std::string("cannot bring loopback up: ") + std::strerror(errno);
    }
    return up;
}

ProgramProcess::ProgramProcess(const std::string& program, const std::string& configHome,
                               const ProgramOptions& options)
    : m_stderrPath(configHome + "/" + options.logPrefix + "stderr.log"),
      m_stdoutPath(configHome + "/" + options.logPrefix + "stdout.log") {
    // O_TRUNC empties an earlier log, so programs that share a configHome need different log
    // prefixes to keep their output apart.
    const int errFd = open(m_stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int outFd = open(m_stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (errFd < 0 || outFd < 0) {
        throw std::runtime_error("cannot create the output files in " + configHome);
    }
    // Built from nothing, so the test's own variables do not reach the program, apart from the
    // sanitizer options copied below.
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + configHome, "HOME=" + configHome,
                                    "PATH=/usr/bin:/bin"};
    // The "=" keeps a name from matching a longer one: ASAN_OPTIONS does not match an entry
    // ASAN_OPTIONS_EXTRA=1.
    const auto given = [&options](const std::string& name) {
        return std::any_of(
            options.environment.begin(), options.environment.end(),
            [&name](const std::string& entry) { return entry.rfind(name + "=", 0) == 0; });
    };
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = getenv(keep); value != nullptr && !given(keep)) {
            env.push_back(std::string(keep) + "=" + value);
        }
    }
    env.insert(env.end(), options.environment.begin(), options.environment.end());
    // A runtime folder of its own, unless the test shares one: the program keeps its one-instance
    // lock there, and programs of tests running side by side must not see each other's.
    if (std::none_of(env.begin(), env.end(),
                     [](const std::string& e) { return e.starts_with("XDG_RUNTIME_DIR="); })) {
        const std::string runtimeDir = configHome + "/" + options.logPrefix + "runtime";
        mkdir(runtimeDir.c_str(), 0700);
        env.push_back("XDG_RUNTIME_DIR=" + runtimeDir);
    }
    // execve takes null-terminated pointer arrays. These point into the strings of env and args,
    // which must not change from here on. Both arrays are built before the fork, since allocating
    // in the child could block on a lock that another thread held at that moment.
    std::vector<char*> envp;
    for (std::string& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> args = {program};
    args.insert(args.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    // Taken before the fork: if the parent dies before prctl takes effect, no signal will come,
    // but the child sees a different parent and exits.
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // A test that dies (a sanitizer's halt, a time-out's kill) takes its servers with it.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
            _exit(127);
        }
        // The copies made by dup2 do not carry O_CLOEXEC, so they stay open across execve while
        // the original descriptors close.
        dup2(errFd, STDERR_FILENO);
        dup2(outFd, STDOUT_FILENO);
        const int nullFd = open("/dev/null", O_RDWR);
        dup2(nullFd, STDIN_FILENO);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process, whose output could otherwise appear twice.
        _exit(127);
    }
    close(errFd);
    close(outFd);
    if (m_pid < 0) {
        // The destructor does not run after a throwing constructor, so kill is never called with
        // -1, which would signal every process it may.
        throw std::runtime_error("cannot fork");
    }
}

ProgramProcess::~ProgramProcess() {
    if (!m_status) {
        // SIGKILL cannot be caught or ignored, so the blocking waitpid gets its end and leaves no
        // zombie.
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

void ProgramProcess::Signal(int signo) const {
    // Once reaped, the number may be another process's.
    if (!m_status) {
        kill(m_pid, signo);
    }
}

std::optional<int> ProgramProcess::WaitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!m_status) {
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child runs. The status is stored raw, to be
        // read with WIFEXITED and its kin: exit code 3 is held as 768. After a time-out the result
        // is empty, and the call may be repeated.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_status = status;
        } else if (std::chrono::steady_clock::now() >= deadline) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return m_status;
}

std::uint64_t ProgramProcess::CpuTimeNs() const {
    // schedstat's first field is the time spent on the CPU, in nanoseconds.
    std::uint64_t total = 0;
    std::error_code ec;
    const std::string tasks = "/proc/" + std::to_string(m_pid) + "/task";
    // Covers only the threads alive now; one that has ended takes its share with it, so the sum
    // can fall between calls. If the folder cannot be opened, ec takes the error and the sum is 0.
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream in(task.path() / "schedstat");
        std::uint64_t onCpu = 0;
        if (in >> onCpu) {
            total += onCpu;
        }
    }
    return total;
}

std::string ProgramProcess::StandardError() const {
    return ReadWholeFile(m_stderrPath);
}

bool ProgramProcess::WaitForStandardError(std::string_view text,
                                          std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Rereads the whole file each time, so text is found even if it was written in pieces or
    // before the call.
    while (StandardError().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string ProgramProcess::StandardOutput() const {
    return ReadWholeFile(m_stdoutPath);
}

std::string ProgramProcess::WaitForFirstLine(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::string out = StandardOutput();
        const std::size_t end = out.find('\n');
        // Only a finished line counts: "rea" keeps waiting, and "ready\nmore" gives "ready". An
        // empty result means a time-out or an empty first line.
        if (end != std::string::npos) {
            return out.substr(0, end);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool ProgramProcess::WaitForOutput(const std::string& text,
                                   std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The text is looked for before the clock, so output already there is found even with a zero
    // time-out.
    while (StandardOutput().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
