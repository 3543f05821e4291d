// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/quit_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>

namespace {

constexpr std::array kQuitSignals{SIGTERM, SIGINT, SIGHUP};

// [0] is read by the event loop, [1] written by the handler.
int signalPipe[2] = {-1, -1};
QPointer<QSocketNotifier> notifier;
std::function<void()> quitCallback;

void OnQuitSignal(int signalNumber) {
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    // Nothing can be done about a full pipe here, and one unread byte is enough.
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

bool OpenSignalPipe() {
    if (signalPipe[0] >= 0) {
        return true;
    }
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return false;
    }
    return true;
}

void DrainAndCall() {
    char bytes[64];
    while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    if (quitCallback) {
        quitCallback();
    }
}

}  // namespace

bool CatchQuitSignals() {
    if (!OpenSignalPipe()) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kQuitSignals) {
        if (sigaction(signalNumber, &action, nullptr) != 0) {
            return false;
        }
    }
    return true;
}

bool InstallQuitSignals(std::function<void()> onQuit) {
    if (!CatchQuitSignals()) {
        return false;
    }
    quitCallback = std::move(onQuit);
    if (!notifier) {
        // Owned by the application, so it goes with the event loop it belongs to.
        notifier =
            new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { DrainAndCall(); });
    }
    return true;
}
