// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/instance_requests.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <memory>

namespace {

// Requests from other processes of the same user come off a listening socket on the Qt event loop.
// The listening notifier accepts each connection, checks its user and hands the descriptor on; the
// connection then gathers bytes up to a newline, sends one reply and closes. Both the reader and
// the time limit can end a connection, and an fd of -1 tells whichever comes second that it is
// over.
constexpr std::size_t kLongestRequest = 256;
constexpr int kRequestTimeLimitMs = 2000;

using Answer = std::function<std::string(const std::string&)>;

// The kernel supplies the peer's user id, not the peer itself. If it cannot be read, the
// connection counts as another user's.
bool FromThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// One accepted connection: its notifier and its time limit are children of `owner`, which goes
// (and takes them with it) once the connection is done.
struct Connection {
    int fd;
    QObject* owner;
    QSocketNotifier* notifier = nullptr;
    std::string received;

    // The notifier stops first: the descriptor it watches is closed here.
    void End() {
        notifier->setEnabled(false);
        ::close(fd);
        fd = -1;
        // End can run inside the notifier's own signal, and the notifier is a child of owner, so
        // deletion waits until control is back in the event loop.
        owner->deleteLater();
    }
};

void Serve(int fd, const Answer& answer) {
    // Both lambdas share the connection, which is freed once owner's deletion has removed them.
    auto connection = std::make_shared<Connection>(Connection{fd, new QObject(qApp), nullptr, {}});
    connection->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, connection->owner);
    QObject::connect(
        connection->notifier, &QSocketNotifier::activated, connection->owner, [connection, answer] {
            if (connection->fd < 0) {
                return;
            }
            char buffer[128];
            const ssize_t n = ::recv(connection->fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EAGAIN) {
                return;
            }
            if (n > 0) {
                connection->received.append(buffer, static_cast<std::size_t>(n));
            }
            const std::size_t end = connection->received.find('\n');
            // The newline is looked for before the length is judged. Without one, 128 and then 256
            // bytes keep waiting, while 384 end the connection unanswered, as does a peer that
            // closes early.
            if (end != std::string::npos) {
                const std::string line = answer(connection->received.substr(0, end)) + "\n";
                // A peer that reads nothing does not hold the loop up.
                ::send(connection->fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            } else if (n > 0 && connection->received.size() <= kLongestRequest) {
                return;
            }
            connection->End();
        });
    // The limit runs from the accept and is not renewed by arriving bytes, so a peer that sends
    // slowly is cut off too.
    QTimer::singleShot(kRequestTimeLimitMs, connection->owner, [connection] {
        if (connection->fd >= 0) {
            connection->End();
        }
    });
}

}  // namespace

void AnswerInstanceRequests(QObject* owner, int listeningSocket, Answer answer) {
    auto* notifier = new QSocketNotifier(listeningSocket, QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [listeningSocket, answer = std::move(answer)] {
                         int fd;
                         // One activation may stand for several waiting connections, so all are
                         // taken until accept4 fails. The listening socket must be non-blocking,
                         // or that last call would stall the event loop.
                         while ((fd = ::accept4(listeningSocket, nullptr, nullptr,
                                                SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
                             if (FromThisUser(fd)) {
                                 Serve(fd, answer);
                             } else {
                                 ::close(fd);
                             }
                         }
                     });
}
