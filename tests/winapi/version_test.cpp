// SPDX-License-Identifier: GPL-3.0-or-later
// GetVersion answers as a system outside the Windows 95 family, with the kernel's version.
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cstdio>

#include "winapi/version.h"
#include "winapi/version_testing.h"

namespace {

// Checks that GetVersion packs the running kernel's release into a DWORD, major number in the low
// byte and minor number in the next, and that ScopedVersion replaces that answer for the length of
// a scope.
TEST(GetVersion, HasBit31ClearAndTheKernelsMajorAndMinor) {
    utsname name{};
    ASSERT_EQ(uname(&name), 0);
    unsigned major = 0;
    unsigned minor = 0;
    // The scan stops after the second number, so a release such as "6.8.0-45" gives 6 and 8.
    ASSERT_EQ(std::sscanf(name.release, "%u.%u", &major, &minor), 2);
    const DWORD version = GetVersion();
    EXPECT_EQ(version & 0x80000000u, 0u);
    EXPECT_EQ(version & 0xFFu, major);
    EXPECT_EQ((version >> 8) & 0xFFu, minor);
}

TEST(ScopedVersion, SetsTheValueAndPutsTheOneBeforeBack) {
    const DWORD system = GetVersion();
    {
        ScopedVersion windows95(0xC0000004u);
        EXPECT_EQ(GetVersion(), 0xC0000004u);
        {
            // Nested overrides unwind like a stack: the inner one restores 0xC0000004, not the
            // system's value.
            ScopedVersion windowsNt(0x05650004u);
            EXPECT_EQ(GetVersion(), 0x05650004u);
        }
        EXPECT_EQ(GetVersion(), 0xC0000004u);
    }
    EXPECT_EQ(GetVersion(), system);
}

}  // namespace
