// SPDX-License-Identifier: GPL-3.0-or-later
// A real X desktop for tests and benchmarks: Xvfb on a free display, an XEmbed tray host (trayer),
// a window manager (openbox) where a test needs windows minimised or closed as a desktop does, the
// windows of a program found by its process id, the pointer and keyboard driven with xdotool,
// and screenshots. Call inside the test's own network namespace (EnterPrivateNetwork) so that the
// server's abstract socket is the test's alone.
#pragma once

#include <sys/types.h>

#include <QImage>
#include <QRect>
#include <QSize>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/program_harness.h"

struct XWindow {
    unsigned long id = 0;
    QRect frame;  // in root coordinates
    std::string title;
    bool popup = false;  // override-redirect: menus, tooltips, the tray host's own
};

class XDesktop {
public:
    enum class TrayHost { Absent, XEmbed };
    enum class WindowManager { None, Openbox };
    // ICCCM's WM_STATE, which only a window manager sets.
    enum class WmState { Withdrawn = 0, Normal = 1, Iconic = 3 };

    // Starts the X server with a screen of that size, the window manager and the tray host when
    // asked; the logs go into `workDir`. Throws std::runtime_error with the reason when one
    // cannot start within a few seconds.
    XDesktop(const std::string& workDir, TrayHost trayHost,
             WindowManager windowManager = WindowManager::None, QSize screen = QSize(800, 600));
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    // The DISPLAY entry for a program's environment.
    std::string DisplayVariable() const { return "DISPLAY=" + m_displayName; }
    const ProgramProcess& Server() const { return *m_server; }
    // Null without a tray host.
    const ProgramProcess* TrayHostProcess() const { return m_trayHost.get(); }
    // A tray host started late, as a panel started after the program; throws as the constructor.
    void StartTrayHost();
    // Openbox started as a login starts it, beside the programs, with no wait for it to manage
    // the screen; and its end (SIGTERM, waited for). False when it would not end.
    void LaunchWindowManager();
    bool EndWindowManager();
    // Ends the X server with `signo` (SIGKILL for a crash, SIGTERM for a logout) and waits for its
    // end. The test's own connection is closed first, so that the loss is its clients' alone;
    // nothing but the destructor may be called after it.
    void EndServer(int signo);

    // The viewable window of `pid` that the tray host has embedded, if there is one now.
    std::optional<XWindow> TrayIconOf(pid_t pid);
    std::optional<XWindow> WaitForTrayIcon(pid_t pid, std::chrono::milliseconds limit);
    bool WaitForNoTrayIcon(pid_t pid, std::chrono::milliseconds limit);

    // Viewable top-level windows of `pid`, the tray icon's not among them.
    std::vector<XWindow> TopLevelWindowsOf(pid_t pid);
    std::optional<XWindow> WaitForWindow(pid_t pid, const std::string& title,
                                         std::chrono::milliseconds limit);
    std::optional<XWindow> WaitForPopup(pid_t pid, std::chrono::milliseconds limit);
    // A viewable popup of any program, by its title: for programs that do not say their pid.
    std::optional<XWindow> WaitForPopupTitled(const std::string& title,
                                              std::chrono::milliseconds limit);
    // True once no viewable top-level window of `pid` has the title.
    bool WaitForNoWindow(pid_t pid, const std::string& title, std::chrono::milliseconds limit);
    bool WaitForNoPopup(pid_t pid, std::chrono::milliseconds limit);

    // What a window manager's close box does: asks the window's program to close it.
    void PressCloseBox(const XWindow& window);
    // The window's state as its window manager set it; none when no manager set one.
    std::optional<WmState> WmStateOf(const XWindow& window);
    bool WaitForWmState(const XWindow& window, WmState state, std::chrono::milliseconds limit);
    // Brings a window back from its icon, as a task bar does.
    void Activate(const XWindow& window);

    // Moves the pointer there and presses (and releases) a button: 1 left, 2 middle, 3 right.
    void Click(QPoint at, int button);
    // Two clicks of the button with no pause between them, so that even on a loaded machine the
    // second press comes well within a double click's time.
    void DoubleClick(QPoint at, int button);
    void MovePointer(QPoint to);
    // Gives the window the keyboard focus and types a key by its X name ("Escape", "Return"),
    // or several in turn ("ctrl+a", "Tab").
    void PressKey(const XWindow& window, const std::string& key);
    void PressKeys(const XWindow& window, const std::vector<std::string>& keys);
    // Gives the window the keyboard focus and types the text, character by character.
    void TypeText(const XWindow& window, const std::string& text);
    // Types keys wherever the keyboard goes now: into an open menu, which holds it.
    void TypeKeys(const std::vector<std::string>& keys);

    // The whole screen as it is now, also kept as `name`.png in the work folder.
    QImage Screenshot(const std::string& name);

private:
    struct Node;
    // True once the window manager has framed a window of the test's, within a few seconds.
    bool WindowManagerFrames();
    void RunTool(const std::string& tool, const std::vector<std::string>& arguments);
    // The children of `parent`, with what each poll needs; names and places come on request,
    // since every request is a round trip to the server and the waits poll.
    std::vector<Node> Children(unsigned long parent);
    // The programs' own top-level windows: the root's children, or the one inside each frame of
    // the window manager.
    std::vector<Node> TopLevels();
    XWindow Described(const Node& node);
    template <typename Found>
    auto WaitFor(std::chrono::milliseconds limit, Found found) -> decltype(found());

    std::string m_workDir;
    std::string m_displayName;
    std::unique_ptr<ProgramProcess> m_server;
    std::unique_ptr<ProgramProcess> m_windowManager;
    std::unique_ptr<ProgramProcess> m_trayHost;
    void* m_display = nullptr;  // the test's own connection (a Display*)
};
