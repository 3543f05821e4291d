// SPDX-License-Identifier: GPL-3.0-or-later
// The real binary started where there is no display to open: a DISPLAY or a -display with no X
// server behind it, a platform Qt does not have (named by -platform or QT_QPA_PLATFORM), a
// Wayland display with no compositor. Each is one line of the program's naming it and status 1,
// never Qt's abort with its advice.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>

#include "tests/support/program_harness.h"

namespace {

using namespace std::chrono_literals;
using testing::MatchesRegex;
using testing::StrEq;

// Long enough to tell an end that came late from one that never came.
constexpr auto kHangLimit = 30s;

class DisplayToOpen : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tethrin-display-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_home = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_home, ignored);
    }

    std::string m_home;
};

TEST_F(DisplayToOpen, NoneToOpenIsOneLineNamingItAndStatusOne) {
    const struct {
        const char* what;
        ProgramOptions options;
        testing::Matcher<const std::string&> line;
    } cases[] = {
        // Displays far above those the desktop tests' X servers take, from :0 up.
        {"DISPLAY with no X server",
         {{}, {"DISPLAY=:6059"}},
         StrEq("tethrin: cannot open the X display :6059\n")},
        {"-display with no X server",
         {{"-display", ":6058"}},
         StrEq("tethrin: cannot open the X display :6058\n")},
        {"a platform Qt does not have",
         {{"-platform", "nonsense"}},
         MatchesRegex("tethrin: Qt has no platform named \"nonsense\"; its platforms are "
                      "[a-z0-9, -]*offscreen[a-z0-9, -]*\n")},
        {"QT_QPA_PLATFORM naming a platform Qt does not have",
         {{}, {"QT_QPA_PLATFORM=nonsense"}},
         MatchesRegex("tethrin: Qt has no platform named \"nonsense\"; its platforms are "
                      "[a-z0-9, -]*offscreen[a-z0-9, -]*\n")},
        {"Wayland asked for, with no compositor",
         {{}, {"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=nothing"}},
         StrEq("tethrin: cannot open the Wayland display nothing\n")},
        // Qt tries Wayland first where a Wayland display is named, then X.
        {"a Wayland display with no compositor and no X display",
         {{}, {"WAYLAND_DISPLAY=nothing"}},
         StrEq("tethrin: cannot open the Wayland display nothing or an X display (DISPLAY is not "
               "set)\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramProcess program(TETHRIN_PROGRAM, m_home, c.options);
        const std::optional<int> status = program.WaitForExit(kHangLimit);
        ASSERT_TRUE(status.has_value()) << "still running";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "wait status " << *status;
        const std::string err = program.StandardError();
        EXPECT_THAT(err, c.line);
        EXPECT_EQ(err.find("Reinstalling"), std::string::npos) << err;
    }
}

}  // namespace
