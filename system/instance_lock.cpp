// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/instance_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "system/user_paths.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads errno, so it has to run before any other call can change it; the failure paths below build
// their message first and close the descriptor after.
std::string Reason(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// A folder under /tmp is only ours when we made it: owned by us, no one else's to enter, and
// no symbolic link that someone else planted.
bool IsPrivateFolder(const std::string& folder, std::string* problem) {
    // A folder that exists already is no failure, as an earlier run may have made it; the checks
    // below decide whether it will do.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *problem = Reason("cannot create " + folder);
        return false;
    }
    struct stat info {};
    // lstat looks at a symbolic link itself, which then fails the folder test; stat would follow
    // it and judge its target.
    if (::lstat(folder.c_str(), &info) != 0) {
        *problem = Reason("cannot use " + folder);
        return false;
    }
    // The mask 077 covers group and others: 0700 passes, while 0750 leaves 050 and is refused.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0) {
        *problem = folder + " is not a private folder of this user";
        return false;
    }
    return true;
}

bool SocketAddress(const std::string& path, sockaddr_un* address) {
    *address = {};
    address->sun_family = AF_UNIX;
    // The terminating zero has to fit too: with the 108 bytes Linux has for sun_path, 107
    // characters is the longest path.
    if (path.size() >= sizeof address->sun_path) {
        return false;
    }
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The longest answer taken: a state of six services is a few hundred bytes.
constexpr std::size_t kLongestAnswer = 64 * 1024;

// Reads what the holder sends until it closes the connection, before the deadline; the text
// without the end of its last line.
std::optional<std::string> ReadAnswer(int fd, Clock::time_point deadline) {
    std::string answer;
    while (answer.size() < kLongestAnswer) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd wait{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
            return std::nullopt;
        }
        char buffer[1024];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            // A holder cut off before its answer's end answered nothing.
            if (!answer.ends_with('\n')) {
                return std::nullopt;
            }
            answer.pop_back();
            return answer;
        }
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return std::nullopt;
}

}  // namespace

InstanceLock::InstanceLock(const std::string& name, Use use) {
    std::string folder = RuntimeDir();
    if (folder.empty()) {
        folder = FallbackFolder(name);
        if (!IsPrivateFolder(folder, &m_problem)) {
            return;
        }
    }
    Take(name, folder, use);
}

InstanceLock::InstanceLock(const std::string& name, const std::string& folder, Use use) {
    Take(name, folder, use);
}

InstanceLock::~InstanceLock() {
    // Only an object that listens removes the socket file; one that found another holder must
    // leave that holder's file alone. It goes before the lock is let go, or a successor could bind
    // its own socket in between and have it deleted here. The lock file stays, since removing it
    // would let two processes lock two different files under one name.
    if (m_listening >= 0) {
        ::unlink(m_socketPath.c_str());
        ::close(m_listening);
    }
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
    }
}

std::string InstanceLock::FallbackFolder(const std::string& name) {
    return "/tmp/" + name + "-" + std::to_string(::getuid());
}

void InstanceLock::Take(const std::string& name, const std::string& folder, Use use) {
    const std::string lockPath = folder + "/" + name + ".lock";
    m_socketPath = folder + "/" + name + ".socket";
    m_lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lockFd < 0) {
        m_problem = Reason("cannot open " + lockPath);
        return;
    }
    // The lock belongs to the open file, which the kernel closes when the process ends.
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0) {
        if (use == Use::Look) {
            ::close(m_lockFd);
            m_lockFd = -1;
            m_state = State::Absent;
            return;
        }
        m_state = State::First;
        Listen();
    } else if (errno == EWOULDBLOCK) {
        m_state = State::Running;
    } else {
        m_problem = Reason("cannot lock " + lockPath);
    }
}

void InstanceLock::Listen() {
    sockaddr_un address;
    if (!SocketAddress(m_socketPath, &address)) {
        m_problem = "the path " + m_socketPath + " is too long for a socket";
        return;
    }
    // Whatever socket file is there was left by an earlier holder: only the holder binds.
    ::unlink(m_socketPath.c_str());
    // Non-blocking, so that a loop accepting connections gets an error when none is left and does
    // not wait for the next.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        m_problem = Reason("cannot create a socket");
        return;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 8) != 0) {
        m_problem = Reason("cannot listen on " + m_socketPath);
        ::close(fd);
        return;
    }
    // Set only once everything has worked; the destructor takes it as the sign that there is a
    // socket file to remove.
    m_listening = fd;
}

std::optional<std::string> InstanceLock::Ask(const std::string& request,
                                             std::chrono::milliseconds limit,
                                             std::string* problem) const {
    const auto deadline = Clock::now() + limit;
    sockaddr_un address;
    if (!SocketAddress(m_socketPath, &address)) {
        *problem = "the path " + m_socketPath + " is too long for a socket";
        return std::nullopt;
    }
    *problem = "no answer on " + m_socketPath;
    while (Clock::now() < deadline) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            *problem = Reason("cannot create a socket");
            return std::nullopt;
        }
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            *problem = Reason("cannot reach " + m_socketPath);
            ::close(fd);
            // Not listening yet, or a dead holder's socket file: the holder is starting up.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        const std::string line = request + "\n";
        std::optional<std::string> answer;
        if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(line.size())) {
            answer = ReadAnswer(fd, deadline);
        }
        ::close(fd);
        if (!answer) {
            *problem = "no answer on " + m_socketPath;
        }
        return answer;
    }
    return std::nullopt;
}
