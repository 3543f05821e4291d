// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/process_events.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

// Runs the main event loop until a condition holds or a deadline passes, testing the condition
// first so that one already true succeeds even with a zero limit.
bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    QTimer wake;  // so the wait for events never outlasts the deadline by much
    wake.start(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void ProcessEventsFor(std::chrono::milliseconds span) {
    // The condition never holds, so the wait always reaches its deadline.
    ProcessEventsUntil([] { return false; }, span);
}
