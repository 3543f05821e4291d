// SPDX-License-Identifier: GPL-3.0-or-later
// The real program's Options OK with its settings folder read-only (a read-only bind mount in a
// mount namespace of the test's own): the user is told, on the screen, and the file stays as
// it was to the byte.
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include "tests/desktop/tethrin_on_desktop.h"
#include "tests/support/file_text.h"

namespace {

using namespace std::chrono_literals;

constexpr int kOptionsCommand = 2;

// The folder read-only for as long as this lives, for this process and what it has started.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::string& folder) : m_folder(folder) {
        m_mounted = ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                    ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                            nullptr) == 0;
        m_error = m_mounted ? 0 : errno;
    }
    ~ReadOnlyFolder() {
        if (m_mounted) {
            ::umount2(m_folder.c_str(), MNT_DETACH);
        }
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool Mounted() const { return m_mounted; }
    int Error() const { return m_error; }

private:
    std::string m_folder;
    bool m_mounted = false;
    int m_error = 0;
};

class OptionsSaveFailure : public TethrinOnDesktop {
protected:
    void SetUp() override {
        // Mounts made from here on stay in this test's own namespace.
        ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << std::strerror(errno);
        ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0)
            << std::strerror(errno);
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
