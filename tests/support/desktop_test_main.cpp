// SPDX-License-Identifier: GPL-3.0-or-later
// Test main for the tests on a real desktop: the run's own network namespace (so that servers
// can take the services' real ports and the X and bus sockets are the run's alone), an
// application object for Qt D-Bus, and any Qt warning in the test itself a failure.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "tests/support/program_harness.h"
#include "tests/support/qt_messages.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::string why;
    // Before Qt starts a thread: the namespace is the process's.
    if (!EnterPrivateNetwork(&why)) {
        // CI runs as root: there a missing namespace is a failure, not a reason to skip.
        if (std::getenv("CI") != nullptr) {
            std::printf("FAILED: the desktop tests cannot run: %s\n", why.c_str());
            return 1;
        }
        std::printf("SKIPPED: the desktop tests %s\n", why.c_str());
        return 77;
    }
    qInstallMessageHandler(FailOnQtMessage);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
