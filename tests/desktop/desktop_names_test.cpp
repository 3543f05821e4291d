// SPDX-License-Identifier: GPL-3.0-or-later
// The names the desktop knows the real program by, as its desktop entry has them: the
// StatusNotifierItem's title and the X window class read Tethrin, the instance tethrin (the
// Wayland app id is tray_wayland_test's).
#include <memory>

#include "tests/desktop/tethrin_on_desktop.h"

// After the harness: Xlib's macros (None, Status) would clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;

struct ClassHint {
    std::string name;
    std::string className;
};

// The window's WM_CLASS, read on a display connection of the test's own.
std::optional<ClassHint> ClassHintOf(const std::string& displayVariable, unsigned long window) {
    const std::string name = displayVariable.substr(displayVariable.find('=') + 1);
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(name.c_str()),
                                                              XCloseDisplay);
    if (!display) {
        return std::nullopt;
    }
    XClassHint hint{};
    if (XGetClassHint(display.get(), window, &hint) == 0) {
        return std::nullopt;
    }
    ClassHint read{hint.res_name, hint.res_class};
    XFree(hint.res_name);
    XFree(hint.res_class);
    return read;
}

class DesktopNames : public TethrinOnDesktop {};

TEST_F(DesktopNames, TheStatusNotifierItemIsTitledTethrin) {
    StartDesktop(DesktopSession::Tray::StatusNotifier);
    StartTethrin(EchoProfile(3600, false));
    const std::optional<StatusNotifierItemClient> item = WaitForItem();
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->Property("Title").toString().toStdString(), "Tethrin");
}

// With no tray the status window stays open: its class is the one of the entry's name.
TEST_F(DesktopNames, TheWindowClassIsTethrin) {
    StartDesktop(DesktopSession::Tray::Absent);
    StartTethrin(EchoProfile(3600, false));
    const std::optional<XWindow> window = X().WaitForWindow(Pid(), "Tethrin", 10s);
    ASSERT_TRUE(window.has_value()) << m_program->StandardError();
    const std::optional<ClassHint> hint = ClassHintOf(X().DisplayVariable(), window->id);
    ASSERT_TRUE(hint.has_value());
    EXPECT_EQ(hint->name, "tethrin");
    EXPECT_EQ(hint->className, "Tethrin");
}

}  // namespace
