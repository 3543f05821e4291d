// SPDX-License-Identifier: GPL-3.0-or-later
// Test main for the non-GUI tests: one application object on an isolated profile folder.
#include <gtest/gtest.h>

#include "tests/support/test_environment.h"
#include "winapi/win_app.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const std::string configHome = IsolateConfigHome();
    int rc;
    {
        CWinApp app;
        rc = RUN_ALL_TESTS();
    }
    RemoveConfigHome(configHome);
    return rc;
}
