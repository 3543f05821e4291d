// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's Options OK with its settings folder read-only (a read-only bind mount in a
// mount namespace of the test's own): the user is told, on the screen, and the file stays as
// it was to the byte.
#include <signal.h>

#include <cerrno>
#include <cstring>

#include "tests/desktop/tethrin_on_desktop.h"
#include "tests/support/file_text.h"
#include "tests/support/read_only_folder.h"

namespace {

using namespace std::chrono_literals;

constexpr int kOptionsCommand = 2;

class OptionsSaveFailure : public TethrinOnDesktop {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnterOwnMountNamespace()) << std::strerror(errno);
        StartDesktop(DesktopSession::Tray::XEmbed);
    }
};

TEST_F(OptionsSaveFailure, AnOkIntoAReadOnlyFolderIsSaidAndLeavesTheFileAsItWas) {
    const std::string profile = EchoProfile(3600, false);
    StartTethrin(profile);
    const std::optional<XWindow> icon = WaitForIcon();
    ASSERT_TRUE(icon.has_value());
    const std::string path = m_configHome + "/tethrin.INI";

    const ReadOnlyFolder readOnly(m_configHome);
    ASSERT_TRUE(readOnly.Mounted()) << std::strerror(readOnly.Error());
    QPoint pressedAt;
    ASSERT_TRUE(OpenMenu(*icon, &pressedAt).has_value());
    X().TypeKeys(PickCommand(kOptionsCommand));
    const std::optional<XWindow> sheet = X().WaitForWindow(Pid(), "Options", 10s);
    ASSERT_TRUE(sheet.has_value());
    X().PressKey(*sheet, "Return");

    const std::optional<XWindow> box = X().WaitForWindow(Pid(), "Tethrin", 10s);
    ASSERT_TRUE(box.has_value()) << "no message box";
    EXPECT_TRUE(X().WaitForNoWindow(Pid(), "Options", 5s));
    EXPECT_EQ(ReadWholeFile(path), profile);
    X().PressKey(*box, "Return");
    EXPECT_TRUE(X().WaitForNoWindow(Pid(), "Tethrin", 5s));

    ::kill(Pid(), SIGTERM);
    ExpectExitsWithStatusZero();
    EXPECT_EQ(ReadWholeFile(path), profile);
}

}  // namespace
