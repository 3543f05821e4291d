// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/private_names.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "tests/support/file_text.h"
#include "tests/support/program_harness.h"

namespace {

// Empty once the calling thread sees the address and the hosts file; otherwise what failed.
std::string EnterPrivateNames(const std::string& hostsPath, const std::string& nsswitchPath) {
    std::string why;
    // Only this thread's network and file-system view leave the process's.
    if (!EnterPrivateNetwork(&why)) {
        return why;
    }
    // No duplicate address detection: the address is usable at once.
    const std::string add =
        std::string("ip -6 address add ") + kPrivateIPv6Address + "/128 dev lo nodad";
    if (std::system(add.c_str()) != 0) {
        return "cannot run: " + add;
    }
    if (::unshare(CLONE_NEWNS) != 0) {
        return std::string("cannot create a mount namespace: ") + std::strerror(errno);
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("cannot make the mounts private: ") + std::strerror(errno);
    }
    for (const auto& [file, over] :
         {std::pair{hostsPath, "/etc/hosts"}, std::pair{nsswitchPath, "/etc/nsswitch.conf"}}) {
        if (::mount(file.c_str(), over, nullptr, MS_BIND, nullptr) != 0) {
            return std::string("cannot mount over ") + over + ": " + std::strerror(errno);
        }
    }
    return {};
}

}  // namespace

bool RunWithPrivateNames(const std::string& hosts, const std::function<void()>& body,
                         std::string* why) {
    char folder[] = "/tmp/tethrin-names-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        *why = std::string("mkdtemp: ") + std::strerror(errno);
        return false;
    }
    const std::string hostsPath = std::string(folder) + "/hosts";
    const std::string nsswitchPath = std::string(folder) + "/nsswitch.conf";
    WriteWholeFile(hostsPath, hosts);
    // Names from the file alone: no name server is asked, so a name not in it is not found.
    WriteWholeFile(nsswitchPath, "hosts: files\n");
    std::string problem;
    // Both namespaces end with the thread.
    std::thread inside([&] {
        problem = EnterPrivateNames(hostsPath, nsswitchPath);
        if (problem.empty()) {
            body();
        }
    });
    inside.join();
    ::unlink(hostsPath.c_str());
    ::unlink(nsswitchPath.c_str());
    ::rmdir(folder);
    *why = problem;
    return problem.empty();
}
